// The renderer's frames fed to a real terminal emulator must make it show exactly what the
// video memory holds, whatever happened in between, and with few bytes.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>

#include "console/platform/cp437.h"
#include "console/platform/renderer.h"

namespace gd {
namespace {

using platform::Cell;
using platform::Geometry;
using platform::Renderer;
using platform::VideoMemory;

class Emulator {
 public:
  explicit Emulator(Geometry size) : vt_(vterm_new(size.rows, size.columns), vterm_free), size_(size) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

  char32_t glyph(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  }
  VTermPos cursor() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &position);
    return position;
  }

 private:
  std::unique_ptr<VTerm, decltype(&vterm_free)> vt_;
  VTermScreen* screen_ = nullptr;
  Geometry size_;
};

void expect_shows(const Emulator& emulator, const VideoMemory& video, Geometry terminal) {
  const int rows = std::min(video.geometry().rows, terminal.rows);
  const int columns = std::min(video.geometry().columns, terminal.columns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const char32_t expected = platform::unicode_of_cp437(video.at(row, column).character);
      ASSERT_EQ(emulator.glyph(row, column), expected) << "row " << row << " column " << column;
    }
  }
  const VTermPos cursor = emulator.cursor();
  EXPECT_EQ(cursor.row + 1, std::min(video.cursor.row, rows));
  EXPECT_EQ(cursor.col + 1, std::min(video.cursor.column, columns));
}

void write_text(VideoMemory& video, int row, int column, std::string_view text) {
  for (char c : text) video.put(row, column++, Cell{static_cast<std::uint8_t>(c), 7});
}

TEST(Renderer, RandomScreensAreShownExactlyByDiffAndByFullRedraw) {
  struct Case {
    Geometry screen;
    Geometry terminal;
  };
  // The screen on a terminal of its own size, a larger one, and ones too short or too narrow.
  const Case cases[] = {
      {{80, 25}, {80, 25}}, {{80, 25}, {100, 30}}, {{80, 25}, {80, 24}}, {{80, 25}, {60, 25}},
      {{80, 25}, {60, 20}}, {{40, 25}, {80, 25}},  {{80, 43}, {80, 43}}, {{80, 50}, {90, 52}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.columns) + "x" + std::to_string(c.screen.rows) + " on " +
                 std::to_string(c.terminal.columns) + "x" + std::to_string(c.terminal.rows));
    const int rows = c.screen.rows;
    const int columns = c.screen.columns;
    std::mt19937 random(1991);
    VideoMemory video(c.screen);
    Renderer diff;
    Renderer full;
    Emulator by_diff(c.terminal);
    for (int frame = 0; frame < 300; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      const int changes = static_cast<int>(random() % 6);
      for (int change = 0; change < changes; ++change) {
        switch (random() % 5) {
          case 0: video.scroll_up(1, rows - 1, 7); break;
          case 1: video.scroll_up(1, rows, 7); break;
          case 2: video.blank(1, 1, rows - 1, columns, 7); break;
          default: {
            const int row = 1 + static_cast<int>(random() % static_cast<unsigned>(rows));
            const int column = 1 + static_cast<int>(random() % static_cast<unsigned>(columns));
            const auto code = static_cast<std::uint8_t>(random() % 256);
            const int length =
                1 + static_cast<int>(random() % static_cast<unsigned>(columns + 1 - column));
            for (int i = 0; i < length; ++i) {
              video.put(row, column + i, Cell{static_cast<std::uint8_t>(code + i), 7});
            }
          }
        }
      }
      video.cursor.row = 1 + static_cast<int>(random() % static_cast<unsigned>(rows));
      video.cursor.column = 1 + static_cast<int>(random() % static_cast<unsigned>(columns));
      video.cursor.visible = random() % 2 == 0;
      by_diff.feed(diff.frame(video, c.terminal));
      ASSERT_NO_FATAL_FAILURE(expect_shows(by_diff, video, c.terminal));
      if (frame % 50 == 49) {
        Emulator fresh(c.terminal);
        full.forget();
        fresh.feed(full.frame(video, c.terminal));
        ASSERT_NO_FATAL_FAILURE(expect_shows(fresh, video, c.terminal));
      }
    }
  }
}

TEST(Renderer, AOneRowScrollOfTheWindowCostsAFewBytesAndKeepsTheLastRow) {
  VideoMemory video;
  for (int row = 1; row <= 25; ++row) write_text(video, row, 1, "row " + std::to_string(row) + " text");
  Renderer renderer;
  Emulator emulator({80, 25});
  emulator.feed(renderer.frame(video, {80, 25}));
  video.scroll_up(1, 24, 7);
  const std::string bytes = renderer.frame(video, {80, 25});
  emulator.feed(bytes);
  expect_shows(emulator, video, {80, 25});
  EXPECT_LT(bytes.size(), 16u) << bytes;
}

TEST(Renderer, AWholeScreenScrollMovesTheLastRowToo) {
  VideoMemory video;
  for (int row = 1; row <= 25; ++row) write_text(video, row, 1, "line " + std::to_string(row));
  Renderer renderer;
  Emulator emulator({80, 25});
  emulator.feed(renderer.frame(video, {80, 25}));
  video.scroll_up(1, 25, 7);
  write_text(video, 25, 1, "report");
  const std::string bytes = renderer.frame(video, {80, 25});
  emulator.feed(bytes);
  expect_shows(emulator, video, {80, 25});
  EXPECT_LT(bytes.size(), 40u) << bytes;
  // The next window scroll goes back to the window's region.
  video.scroll_up(1, 24, 7);
  emulator.feed(renderer.frame(video, {80, 25}));
  expect_shows(emulator, video, {80, 25});
}

TEST(Renderer, ASmallerTerminalShowsThePartThatFitsAndAResizeRedrawsAll) {
  VideoMemory video;
  for (int row = 1; row <= 25; ++row) write_text(video, row, 1, std::string(80, static_cast<char>('a' + row % 26)));
  video.cursor = {25, 80, true, platform::kUnderlineCursor};
  Renderer renderer;
  Emulator small({60, 20});
  small.feed(renderer.frame(video, {60, 20}));
  expect_shows(small, video, {60, 20});
  video.scroll_up(1, 24, 7);
  small.feed(renderer.frame(video, {60, 20}));
  expect_shows(small, video, {60, 20});
  Emulator large({100, 30});
  large.feed(renderer.frame(video, {100, 30}));
  expect_shows(large, video, {100, 30});
  EXPECT_EQ(large.glyph(26, 1), U' ');
}

TEST(Renderer, NothingChangedSendsNothingButTheCursor) {
  VideoMemory video;
  write_text(video, 3, 10, "steady");
  Renderer renderer;
  renderer.frame(video, {80, 25});
  EXPECT_EQ(renderer.frame(video, {80, 25}), "");
}

// Text at the terminal's cursor: the line-end codes and backspace act; every other code,
// escape included, shows its glyph, so no text can send the terminal a command.
TEST(Renderer, TeletypeTextActsOnLineEndsAndShowsEveryOtherCodeAsItsGlyph) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"Emulated\r\n", "Emulated\r\n"},
      {"ab\bc", "ab\bc"},
      {"\x1b[2J", "\u2190[2J"},
      {"\x01\x7f", "\u263a\u2302"},
      {"\x82t\xe9", "\u00e9t\u0398"},
      {"\t", "\u25cb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(platform::teletype_text(c.text), c.bytes);
  }
}

TEST(Renderer, CodePage437IsShownAsItsGlyphs) {
  VideoMemory video;
  for (int code = 0; code < 256; ++code) {
    video.put(1 + code / 80, 1 + code % 80, Cell{static_cast<std::uint8_t>(code), 7});
  }
  Renderer renderer;
  Emulator emulator({80, 25});
  const std::string bytes = renderer.frame(video, {80, 25});
  emulator.feed(bytes);
  expect_shows(emulator, video, {80, 25});
  EXPECT_NE(bytes.find("\xe2\x94\x80"), std::string::npos);  // code 196 as U+2500
  EXPECT_NE(bytes.find("\x1b[0;37;40m"), std::string::npos);  // attribute 7
}

}  // namespace
}  // namespace gd
