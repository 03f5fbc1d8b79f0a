// UTF-8, the one codec of the program: bytes from the terminal and the page in, the glyphs of
// the screen out. How strictly a sequence is taken is the caller's choice, made by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gd::pc {

enum class Utf8Rule : std::uint8_t {
  // Unicode's well-formed sequences only: no overlong form, no surrogate, nothing above
  // U+10FFFF. For bytes of unknown origin, where a malformed sequence must never come out as
  // a character (a key) that nobody typed.
  strict,
  // Any lead byte from C0 to FF with its continuation bytes, the value as its bits give it.
  // For text that its maker has already encoded well (the browser's, a console font's table);
  // what no code page 437 glyph stands for is left out after the decoding anyway.
  lenient,
};

struct Utf8Character {
  // The bytes the character takes; 0 when the bytes end inside it (more may come), 1 for a
  // malformed sequence, of which only the first byte is passed over.
  std::size_t length = 0;
  std::optional<char32_t> character;  // none: malformed, or not yet whole
};

// The character at the front of `bytes`, which are not empty.
Utf8Character decode_utf8(std::span<const std::uint8_t> bytes, Utf8Rule rule);
inline Utf8Character decode_utf8(std::string_view bytes, Utf8Rule rule) {
  return decode_utf8({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, rule);
}

// Appends `code` (below U+10000, as every glyph of the screen is) in UTF-8.
void append_utf8(std::string& out, char32_t code);

}  // namespace gd::pc
