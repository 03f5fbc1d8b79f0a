// The page's screen: cells painted with the font in the PC's colours, the text mirror, and
// the page's text as the PC's characters.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "web/web_canvas.h"

namespace gd::web {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kLightGrey = 0xFFAAAAAAu;
constexpr std::uint32_t kBlue = 0xFFAA0000u;    // 0xAABBGGRR
constexpr std::uint32_t kYellow = 0xFF55FFFFu;  // bright brown

class Canvas : public testing::Test {
 protected:
  Canvas() : glyphs(std::size_t{256} * 16, 0), pixels(std::size_t{640} * 400, 0) {
    // 'A': its top row the leftmost pixel only, its second row the rightmost only.
    glyphs['A' * 16 + 0] = 0x80;
    glyphs['A' * 16 + 1] = 0x01;
    glyphs[0xDB * 16 + 15] = 0xFF;  // the full block's bottom row
  }

  std::uint32_t pixel_of(int row, int column, int x, int y) const {
    const int index = ((row - 1) * 16 + y) * 640 + (column - 1) * 8 + x;
    return pixels[static_cast<std::size_t>(index)];
  }

  pc::VideoMemory video;
  std::vector<std::uint8_t> glyphs;
  std::vector<std::uint32_t> pixels;
};

TEST_F(Canvas, CellsArePaintedWithTheGlyphInTheAttributesColours) {
  video.put(2, 3, pc::Cell{'A', pc::kNormalAttribute});
  video.put(25, 80, pc::Cell{'A', 0x1E});
  video.put(1, 1, pc::Cell{0xDB, pc::kNormalAttribute});
  paint_cells(video, glyphs, pixels);

  struct Case {
    int row, column, x, y;
    std::uint32_t expected;
  };
  // clang-format off
  const Case cases[] = {
      {2, 3, 0, 0, kLightGrey}, {2, 3, 1, 0, kBlack},      {2, 3, 7, 1, kLightGrey},
      {2, 3, 6, 1, kBlack},     {2, 3, 0, 2, kBlack},      {2, 4, 0, 0, kBlack},
      {25, 80, 0, 0, kYellow},  {25, 80, 1, 0, kBlue},     {25, 80, 7, 15, kBlue},
      {1, 1, 0, 15, kLightGrey}, {1, 1, 7, 15, kLightGrey}, {1, 1, 0, 14, kBlack},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.column) + " x " +
                 std::to_string(c.x) + " y " + std::to_string(c.y));
    EXPECT_EQ(pixel_of(c.row, c.column, c.x, c.y), c.expected);
  }
}

TEST_F(Canvas, TooSmallAPictureIsLeftAlone) {
  std::vector<std::uint32_t> small(std::size_t{640} * 399, 0x12345678u);
  paint_cells(video, glyphs, small);
  EXPECT_EQ(small.front(), 0x12345678u);
  EXPECT_EQ(small.back(), 0x12345678u);
}

TEST(ScreenText, RowsInFullWithThePcsCharacters) {
  pc::VideoMemory video;
  video.put(1, 1, pc::Cell{0x01, pc::kNormalAttribute});  // the smiling face
  video.put(1, 2, pc::Cell{0xB0, pc::kNormalAttribute});  // light shade
  video.put(25, 80, pc::Cell{'Z', pc::kNormalAttribute});
  video.put(3, 5, pc::Cell{0, pc::kNormalAttribute});  // a blank on the PC
  const std::string text = screen_text(video);

  std::vector<std::string> rows;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "\u263A\u2591" + std::string(78, ' '));
  EXPECT_EQ(rows[2], std::string(80, ' '));
  EXPECT_EQ(rows[24], std::string(79, ' ') + "Z");
}

TEST(PrinterText, ControlCodesStayAndTheRestIsShownAsOnThePc) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"27\r\n", "27\r\n"},
      {"\x0c", "\x0c"},
      {"caf\x82", "caf\u00E9"},
      {"\xC4\xC4", "\u2500\u2500"},
      {"\x7f", "\x7f"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(printer_text(c.bytes), c.expected);
  }
}

TEST(PageText, Utf8BecomesCodePage437AndWhatThePcHasNotIsLeftOut) {
  struct Case {
    std::string utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"Hello", "Hello"},
      {"caf\u00E9", "caf\x82"},
      {"\u2500\u2502", "\xC4\xB3"},
      {"\u03C0r\u00B2", "\xE3r\xFD"},
      {"\u20AC5", "5"},          // no euro sign on a PC
      {"a\U0001F600b", "ab"},    // nor a face from outside the BMP
      {"x\xC3", "x"},            // a character cut short
      {"\x80y", "y"},            // a stray continuation byte
      {"\xC3(z", "(z"},          // a lead byte without its continuation
      {"tab\there", "tabhere"},  // control characters have no glyph
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(cp437_of_utf8(c.utf8), c.expected);
  }
}

}  // namespace
}  // namespace gd::web
