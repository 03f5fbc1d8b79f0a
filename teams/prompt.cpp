/*
 * Applies one key to the prompt's text and reports whether entry goes on; on Enter or Esc the text
 * is left as it stands for the caller.
 */
#include "teams/prompt.h"

namespace gd::teams {

using namespace pc::key_codes;

Edit edit_prompt(Prompt& prompt, pc::PcKey key, std::size_t most) {
  // Extended keys (arrows, function keys) come with 0 or 224 and type nothing.
  if (key.character == 0 || key.character == kGreyKeyMark) return Edit::going_on;
  switch (key.character) {
    case kCarriageReturn: return Edit::taken;
    case kEscape:
    case control_of('C'): return Edit::dropped;
    case kBackspace:
      if (!prompt.text.empty()) prompt.text.pop_back();
      return Edit::going_on;
    default: break;
  }
  // Printable ASCII only; a character beyond the limit is ignored and entry goes on.
  if (key.character >= ' ' && key.character < 0x7F && prompt.text.size() < most) {
    prompt.text += static_cast<char>(key.character);
  }
  return Edit::going_on;
}

}  // namespace gd::teams
