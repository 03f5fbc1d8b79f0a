// Fuzz target for the reading of terminfo's parameter language. For any sequence:
//   - a sequence taken with some count of numbers is taken with every larger count;
//   - one taken with the counts the program passes (0, 1 or 2) is expanded by libtinfo's
//     tiparm without a crash or a trap, for the numbers the renderer passes: rows and
//     columns up to the largest size a terminal can tell, colours, cursor shapes.
// The first byte picks the count, the rest makes the sequence: a byte below 0x80 stands for
// itself, one above for a form of the language, so that the forms and the constants that
// matter (INT_MAX, 0, 1) are one byte each to the mutator.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "console/terminal/parameters.h"
#include "console/terminal/terminal_caps.h"

namespace {

constexpr int kMostParameters = 9;  // %p1..%p9
constexpr int kMostPassed = 2;      // what `expand` passes

void require(bool condition) {
  if (!condition) std::abort();
}

struct Numbers {
  int first;
  int second;
};

// clang-format off
constexpr std::string_view kForms[] = {
    "%p1", "%p2", "%p3", "%p9", "%p0", "%{0}", "%{1}", "%{2}", "%{8}", "%{2147483647}",
    "%{2147483648}", "%'a'", "%'%'", "%Pa", "%ga", "%PZ", "%gZ", "%i", "%%", "%",
    "%+", "%-", "%*", "%/", "%m", "%&", "%|", "%^", "%=", "%>", "%<", "%A", "%O", "%!", "%~",
    "%?", "%t", "%e", "%;", "%d", "%o", "%x", "%X", "%c", "%s", "%l", "%u",
    "%#", "% ", "%:", "%:-", "%:+", "%.", "%3", "%03", "%10.", "%1000", "#", " ", "-", "+",
    ".", "d", "s", "x", "c", "'", "{", "}", "9",
};

constexpr Numbers kPassed[] = {
    {0, 0}, {1, 1}, {7, 15}, {6, 0}, {23, 79}, {24, 80}, {254, 254}, {65534, 65534}, {65535, 0},
};
// clang-format on

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int count = data[0] % (kMostParameters + 1);
  std::string sequence;
  for (std::size_t at = 1; at < size; ++at) {
    if (data[at] < 0x80) {
      sequence += static_cast<char>(data[at]);
    } else {
      sequence += kForms[(data[at] - 0x80) % std::size(kForms)];
    }
  }
  if (!gd::terminal::takes_only_numbers(sequence, count)) return 0;
  for (int more = count + 1; more <= kMostParameters; ++more) {
    require(gd::terminal::takes_only_numbers(sequence, more));
  }
  if (count > kMostPassed) return 0;
  for (const Numbers& numbers : kPassed) {
    // What comes back is not looked at: only that tiparm gets through it.
    static_cast<void>(gd::terminal::expand(sequence, numbers.first, numbers.second));
  }
  return 0;
}
