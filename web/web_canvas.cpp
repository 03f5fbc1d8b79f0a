/*
 * Translates between code page 437 and what a browser takes: cells become RGBA pixels or UTF-8
 * text, printer bytes become UTF-8, and UTF-8 from the page becomes code page 437 bytes. The
 * functions share only constants, so they can be called in any order. Both screen functions walk
 * the geometry with rows and columns counted from 1.
 */
#include "web/web_canvas.h"

#include <algorithm>
#include <array>

#include "console/pc/cp437.h"
#include "console/pc/utf8.h"

namespace gd::web {
namespace {

// The CGA/VGA text palette as RGBA in memory order (0xAABBGGRR read as a little-endian word).
constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Alpha is fixed at opaque. For example, rgba(0xAA, 0x55, 0x00) gives 0xFF0055AA, which lies in
  // memory as AA 55 00 FF.
  return 0xFF000000u | static_cast<std::uint32_t>(b) << 16 | static_cast<std::uint32_t>(g) << 8 | r;
}

constexpr std::array<std::uint32_t, 16> kPalette{
    rgba(0x00, 0x00, 0x00), rgba(0x00, 0x00, 0xAA), rgba(0x00, 0xAA, 0x00), rgba(0x00, 0xAA, 0xAA),
    rgba(0xAA, 0x00, 0x00), rgba(0xAA, 0x00, 0xAA), rgba(0xAA, 0x55, 0x00), rgba(0xAA, 0xAA, 0xAA),
    rgba(0x55, 0x55, 0x55), rgba(0x55, 0x55, 0xFF), rgba(0x55, 0xFF, 0x55), rgba(0x55, 0xFF, 0xFF),
    rgba(0xFF, 0x55, 0x55), rgba(0xFF, 0x55, 0xFF), rgba(0xFF, 0xFF, 0x55), rgba(0xFF, 0xFF, 0xFF),
};

constexpr std::uint8_t kForegroundBits = 0x0F;
// Three bits limit backgrounds to the first eight colours; the attribute's top bit is ignored.
// Attribute 0x9E gives ink 14 on paper 1.
constexpr std::uint8_t kBackgroundBits = 0x07;

}  // namespace

void paint_cells(const pc::VideoMemory& video, std::span<const std::uint8_t> glyphs,
                 std::span<std::uint32_t> pixels) {
  const pc::Geometry screen = video.geometry();
  const auto stride = static_cast<std::size_t>(screen.columns) * kCellPixelsWide;
  // A buffer too small for the whole screen is left untouched; 80x25 needs 640 * 400 pixels.
  if (pixels.size() < stride * static_cast<std::size_t>(screen.rows * kCellPixelsHigh)) return;
  for (int row = 1; row <= screen.rows; ++row) {
    for (int column = 1; column <= screen.columns; ++column) {
      const pc::Cell& cell = video.at(row, column);
      const std::uint32_t ink = kPalette[cell.attribute & kForegroundBits];
      const std::uint32_t paper = kPalette[(cell.attribute >> 4) & kBackgroundBits];
      const std::size_t glyph = static_cast<std::size_t>(cell.character) * kCellPixelsHigh;
      for (int line = 0; line < kCellPixelsHigh; ++line) {
        // Rows past the end of the glyphs count as blank, so a short or empty font still shows the
        // backgrounds.
        const std::uint8_t bits = glyph + static_cast<std::size_t>(line) < glyphs.size()
                                      ? glyphs[glyph + static_cast<std::size_t>(line)]
                                      : 0;
        std::uint32_t* out = pixels.data() +
                             static_cast<std::size_t>((row - 1) * kCellPixelsHigh + line) * stride +
                             static_cast<std::size_t>((column - 1) * kCellPixelsWide);
        for (int x = 0; x < kCellPixelsWide; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? ink : paper;
      }
    }
  }
}

std::string screen_text(const pc::VideoMemory& video) {
  const pc::Geometry screen = video.geometry();
  std::string text;
  for (int row = 1; row <= screen.rows; ++row) {
    if (row > 1) text += '\n';
    for (int column = 1; column <= screen.columns; ++column) {
      pc::append_utf8(text, pc::unicode_of_cp437(video.at(row, column).character));
    }
  }
  return text;
}

std::string printer_text(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    // Where char is signed, codes from 0x80 up would be negative and pass for control codes
    // without this cast.
    const auto code = static_cast<std::uint8_t>(byte);
    if (code < 0x20 || code == 0x7F) {
      text += byte;
    } else {
      pc::append_utf8(text, pc::unicode_of_cp437(code));
    }
  }
  return text;
}

std::string cp437_of_utf8(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    // The browser's text is well-formed; a character cut short at the end is passed over as
    // malformed, a byte at a time.
    const pc::Utf8Character utf8 = pc::decode_utf8(text.substr(at), pc::Utf8Rule::lenient);
    // Advancing by at least one byte keeps the loop going when the decoder reports length 0.
    at += std::max<std::size_t>(utf8.length, 1);
    if (!utf8.character) continue;
    if (const auto code = pc::cp437_of_unicode(*utf8.character)) bytes += static_cast<char>(*code);
  }
  return bytes;
}

}  // namespace gd::web
