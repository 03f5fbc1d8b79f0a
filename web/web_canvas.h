// The page's screen: the video memory painted as pixels with an 8x16 code page 437 font in
// the PC's sixteen colours, and its text for screen readers and tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/pc/video.h"

namespace gd::web {

inline constexpr int kCellPixelsWide = 8;
inline constexpr int kCellPixelsHigh = 16;

// Paints every cell of `video` into `pixels` (RGBA bytes in memory order, one row of the
// screen after the other, columns x 8 by rows x 16). `glyphs` holds 16 rows per code, the
// leftmost pixel in the top bit. The low nibble of the attribute is the foreground, the next
// three bits the background; the cursor is not painted.
void paint_cells(const pc::VideoMemory& video, std::span<const std::uint8_t> glyphs,
                 std::span<std::uint32_t> pixels);

// The rows of `video` as UTF-8, each its full width, joined by line feeds: the character each
// code shows on a PC.
std::string screen_text(const pc::VideoMemory& video);

// Printer bytes as UTF-8 text: control codes (line ends, form feed) stay as they are, every
// other code becomes the character the PC shows for it.
std::string printer_text(std::string_view bytes);

// Text from the page (UTF-8) as code page 437 bytes; characters the PC has no code for, and
// malformed bytes, are left out.
std::string cp437_of_utf8(std::string_view text);

}  // namespace gd::web
