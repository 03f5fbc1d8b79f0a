// The number entry: the prompt dialogue, its line editor and the number syntax.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console/console.h"

namespace gd::entry {

inline constexpr std::size_t kLongestLine = 255;

// Edits one line at the cursor, with echo, and returns it when Enter is pressed. The cursor
// is left where it stood when Enter was pressed.
std::string edit_line(console::Console& console);

// Writes the prompt, edits a line and reads one single-precision number from it; a line
// that is not one number is answered with "Redo from start" and asked again.
float read_number(console::Console& console, std::string_view prompt);

// What the number syntax reads from the start of a line.
struct NumberOutcome {
  enum class Kind { value, overflow, type_mismatch };
  Kind kind = Kind::value;
  float value = 0.0f;    // with Kind::value: always finite
  std::size_t next = 0;  // with Kind::value: index of the first non-blank after the number
                         // and its suffix, or the text's length at its end
  friend bool operator==(const NumberOutcome&, const NumberOutcome&) = default;
};

// Pure and total: every text gives a value or one of the two errors.
NumberOutcome parse_number(std::string_view text);

}  // namespace gd::entry
