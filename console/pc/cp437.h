// Code page 437, the PC's character set, and its relation to Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gd::pc {

// The glyph a PC display shows for a character code. Code 0 shows as a blank and is given as
// U+0020; 1-31 and 127 are the display's symbol glyphs (☺ ... ▼, ⌂), not control characters.
char32_t unicode_of_cp437(std::uint8_t code);

// The character code whose glyph is this Unicode character, if code page 437 has one.
// Control characters (U+0000-U+001F, U+007F) have no glyph and give none.
std::optional<std::uint8_t> cp437_of_unicode(char32_t unicode);

// Bytes of unknown origin as a terminal should show them: the controls in `kept` (by default
// tab, line feed and carriage return) as they are, every other code as the UTF-8 of its
// glyph, as the screen shows it. No other byte reaches the terminal as a control character
// or part of an escape sequence.
std::string glyphs_for_terminal(std::string_view bytes, std::string_view kept = "\t\n\r");

}  // namespace gd::pc
