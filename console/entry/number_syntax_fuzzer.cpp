// Feeds any bytes (up to a full line of 255) to the number syntax and checks what every caller
// relies on: a value is finite and its next position is inside the text, on a non-blank; the
// outcome depends on the text alone.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/entry/entry.h"

namespace {

constexpr std::size_t kLongestLine = 255;

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLongestLine)
    return -1;  // not a line the editor can hand over; keep it out of the corpus
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const gd::entry::NumberOutcome outcome = gd::entry::parse_number(text);
  require(outcome == gd::entry::parse_number(text));
  if (outcome.kind != gd::entry::NumberOutcome::Kind::value) return 0;

  require(std::isfinite(outcome.value));
  require(outcome.next <= size);
  if (outcome.next < size) {
    const char c = text[outcome.next];
    require(c != ' ' && c != '\t' && c != '\n');
  }
  return 0;
}
