#include "web/web_canvas.h"

#include <array>

#include "console/pc/cp437.h"

namespace gd::platform {
namespace {

// The CGA/VGA text palette as RGBA in memory order (0xAABBGGRR read as a little-endian word).
constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | static_cast<std::uint32_t>(b) << 16 | static_cast<std::uint32_t>(g) << 8 | r;
}

constexpr std::array<std::uint32_t, 16> kPalette{
    rgba(0x00, 0x00, 0x00), rgba(0x00, 0x00, 0xAA), rgba(0x00, 0xAA, 0x00), rgba(0x00, 0xAA, 0xAA),
    rgba(0xAA, 0x00, 0x00), rgba(0xAA, 0x00, 0xAA), rgba(0xAA, 0x55, 0x00), rgba(0xAA, 0xAA, 0xAA),
    rgba(0x55, 0x55, 0x55), rgba(0x55, 0x55, 0xFF), rgba(0x55, 0xFF, 0x55), rgba(0x55, 0xFF, 0xFF),
    rgba(0xFF, 0x55, 0x55), rgba(0xFF, 0x55, 0xFF), rgba(0xFF, 0xFF, 0x55), rgba(0xFF, 0xFF, 0xFF),
};

constexpr std::uint8_t kForegroundBits = 0x0F;
constexpr std::uint8_t kBackgroundBits = 0x07;

void append_utf8(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace

void paint_cells(const VideoMemory& video, std::span<const std::uint8_t> glyphs,
                 std::span<std::uint32_t> pixels) {
  const Geometry screen = video.geometry();
  const auto stride = static_cast<std::size_t>(screen.columns) * kCellPixelsWide;
  if (pixels.size() < stride * static_cast<std::size_t>(screen.rows * kCellPixelsHigh)) return;
  for (int row = 1; row <= screen.rows; ++row) {
    for (int column = 1; column <= screen.columns; ++column) {
      const Cell& cell = video.at(row, column);
      const std::uint32_t ink = kPalette[cell.attribute & kForegroundBits];
      const std::uint32_t paper = kPalette[(cell.attribute >> 4) & kBackgroundBits];
      const std::size_t glyph = static_cast<std::size_t>(cell.character) * kCellPixelsHigh;
      for (int line = 0; line < kCellPixelsHigh; ++line) {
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

std::string screen_text(const VideoMemory& video) {
  const Geometry screen = video.geometry();
  std::string text;
  for (int row = 1; row <= screen.rows; ++row) {
    if (row > 1) text += '\n';
    for (int column = 1; column <= screen.columns; ++column) {
      append_utf8(unicode_of_cp437(video.at(row, column).character), text);
    }
  }
  return text;
}

std::string printer_text(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code < 0x20 || code == 0x7F) {
      text += byte;
    } else {
      append_utf8(unicode_of_cp437(code), text);
    }
  }
  return text;
}

std::string cp437_of_utf8(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) {
      ++at;
      continue;
    }
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    bool whole = true;
    for (std::size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<std::uint8_t>(text[at + i]);
      whole = whole && (byte & 0xC0) == 0x80;
      character = character << 6 | (byte & 0x3F);
    }
    if (!whole) {
      ++at;
      continue;
    }
    at += length;
    if (const auto code = cp437_of_unicode(character)) bytes += static_cast<char>(*code);
  }
  return bytes;
}

}  // namespace gd::platform
