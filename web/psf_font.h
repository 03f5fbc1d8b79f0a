// A Linux console font (PSF version 1 or 2, with its Unicode table) turned into the 256
// glyphs of code page 437, 8 pixels wide and 16 rows high: what the page's screen draws.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace gd::web {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
inline constexpr std::size_t kGlyphCount = 256;
// One byte per row, the leftmost pixel in the top bit; code c's rows at c * kGlyphHeight.
using Cp437Glyphs = std::array<std::uint8_t, kGlyphCount * kGlyphHeight>;

struct ConvertedFont {
  Cp437Glyphs glyphs{};
  // Codes whose character the font has no glyph for; they are left blank.
  std::vector<int> missing;
};

// The font's glyph for each code page 437 code, found through the font's Unicode table by the
// character the PC shows for that code. A font of another cell size, without a Unicode table,
// or cut short gives the reason as text.
std::variant<ConvertedFont, std::string> convert_psf(std::span<const std::uint8_t> psf);

}  // namespace gd::web
