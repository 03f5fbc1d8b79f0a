/*
 * Prompts until a line parses as one in-range number with only blanks after it; a rejected line
 * brings the redo text and the prompt again, while an empty line is accepted as 0.
 */
#include "console/entry/entry.h"

#include "console/errors/errors.h"
#include "console/lifecycle/messages.h"

namespace gd::entry {
namespace {

bool only_blanks_follow(const NumberOutcome& outcome, std::string_view text) {
  return outcome.next >= text.size();
}

}  // namespace

float read_number(console::Console& console, std::string_view prompt) {
  screen::Screen& screen = console.screen;
  // Looked up once: a long redirected input may be rejected line after line.
  const std::string_view redo = lifecycle::message_text(error::kRedoFromStart);
  for (;;) {
    screen.write_text(prompt);
    const std::string line = edit_line(console);
    screen.end_line();
    const NumberOutcome outcome = parse_number(line);
    if (outcome.kind == NumberOutcome::Kind::value) {
      // Trailing text falls through to the redo text without an error message: "12x" gives 12 with
      // next 2, short of size 3.
      if (only_blanks_follow(outcome, line)) return outcome.value;
    } else {
      screen.end_line();
      screen.write_text(lifecycle::message_text(
          outcome.kind == NumberOutcome::Kind::overflow ? error::kOverflow : error::kTypeMismatch));
    }
    screen.end_line();
    screen.write_text(redo);
    screen.end_line();
  }
}

}  // namespace gd::entry
