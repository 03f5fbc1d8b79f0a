// The renderer's frames fed to a real terminal emulator must make it show exactly what the
// video memory holds, whatever happened in between, and with few bytes.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "console/pc/cp437.h"
#include "console/terminal/renderer.h"

namespace gd {
namespace {

using pc::Cell;
using pc::Geometry;
using pc::VideoMemory;
using terminal::Renderer;

class Emulator {
 public:
  explicit Emulator(Geometry size)
      : vt_(vterm_new(size.rows, size.columns), vterm_free), size_(size) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

  // The colours of a cell as (foreground, background) palette indexes; -1 for the terminal's
  // default colour.
  std::pair<int, int> colours(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    auto index = [](const VTermColor& colour, bool background) {
      if ((background && VTERM_COLOR_IS_DEFAULT_BG(&colour)) ||
          (!background && VTERM_COLOR_IS_DEFAULT_FG(&colour))) {
        return -1;
      }
      return VTERM_COLOR_IS_INDEXED(&colour) ? static_cast<int>(colour.indexed.idx) : -2;
    };
    return {index(cell.fg, false), index(cell.bg, true)};
  }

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

bool row_is_blank(const VideoMemory& video, int row) {
  for (int column = 1; column <= video.geometry().columns; ++column) {
    if (!(video.at(row, column) == Cell{})) return false;
  }
  return true;
}

// The video row on each terminal row. A terminal at least as tall as the screen shows it from
// row 1. A shorter one keeps the last row on its bottom row while that row holds anything or
// the cursor, and fills the rows above with the window rows that end at the cursor's row, or
// begin at row 1 when the cursor is higher up.
std::vector<int> rows_on(const VideoMemory& video, Geometry terminal) {
  const int screen_rows = video.geometry().rows;
  std::vector<int> rows;
  if (terminal.rows >= screen_rows) {
    for (int row = 1; row <= screen_rows; ++row) rows.push_back(row);
    return rows;
  }
  const int cursor = video.cursor.row;
  const bool last_row =
      cursor == screen_rows || (terminal.rows > 1 && !row_is_blank(video, screen_rows));
  const int window = last_row ? terminal.rows - 1 : terminal.rows;
  int first = std::max(1, cursor - window + 1);
  while (first > 1 && first + window - 1 > screen_rows - 1) --first;
  for (int row = first; row < first + window; ++row) rows.push_back(row);
  if (last_row) rows.push_back(screen_rows);
  return rows;
}

void expect_shows(const Emulator& emulator, const VideoMemory& video, Geometry terminal) {
  const std::vector<int> rows = rows_on(video, terminal);
  const int columns = std::min(video.geometry().columns, terminal.columns);
  for (std::size_t at = 0; at < rows.size(); ++at) {
    const int row = static_cast<int>(at) + 1;
    for (int column = 1; column <= columns; ++column) {
      const char32_t expected = pc::unicode_of_cp437(video.at(rows[at], column).character);
      ASSERT_EQ(emulator.glyph(row, column), expected)
          << "terminal row " << row << " (screen row " << rows[at] << ") column " << column;
    }
  }
  const auto on_terminal = std::find(rows.begin(), rows.end(), video.cursor.row);
  ASSERT_NE(on_terminal, rows.end()) << "the cursor's row is not shown";
  const VTermPos cursor = emulator.cursor();
  EXPECT_EQ(cursor.row + 1, on_terminal - rows.begin() + 1);
  EXPECT_EQ(cursor.col + 1, std::min(video.cursor.column, columns));
}

void write_text(VideoMemory& video, int row, int column, std::string_view text) {
  for (char c : text) video.put(row, column++, Cell{static_cast<std::uint8_t>(c), 7});
}

// Rows top..bottom move down by one, as a pager's body does going back a line; the top row
// is blank.
void shift_down(VideoMemory& video, int top, int bottom) {
  const int columns = video.geometry().columns;
  for (int row = bottom; row > top; --row) {
    for (int column = 1; column <= columns; ++column)
      video.put(row, column, video.at(row - 1, column));
  }
  video.blank(top, 1, top, columns, 7);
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
        // Any part of the screen moving up or down, as a pager's body does.
        const int top = 1 + static_cast<int>(random() % static_cast<unsigned>(rows - 1));
        const int bottom = top + 1 + static_cast<int>(random() % static_cast<unsigned>(rows - top));
        switch (random() % 7) {
          case 0: video.scroll_up(1, rows - 1, 7); break;
          case 1: video.scroll_up(1, rows, 7); break;
          case 2: video.blank(1, 1, rows - 1, columns, 7); break;
          case 3: video.scroll_up(top, bottom, 7); break;
          case 4: shift_down(video, top, bottom); break;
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
  for (int row = 1; row <= 25; ++row)
    write_text(video, row, 1, "row " + std::to_string(row) + " text");
  Renderer renderer;
  Emulator emulator({80, 25});
  emulator.feed(renderer.frame(video, {80, 25}));
  video.scroll_up(1, 24, 7);
  const std::string bytes = renderer.frame(video, {80, 25});
  emulator.feed(bytes);
  expect_shows(emulator, video, {80, 25});
  EXPECT_LT(bytes.size(), 16u) << bytes;
}

// A pager: a heading and a key line that stay, a body between them that moves a line at a
// time, both ways. Each move costs about the line brought in, not the screen, where the
// terminal can scroll a part of itself (csr with ind and ri), also by several lines at once.
TEST(Renderer, APagersBodyMovesALineForAboutTheLinesBytes) {
  constexpr int kFirstBody = 5;
  for (const int rows : {25, 50}) {
    SCOPED_TRACE("80x" + std::to_string(rows));
    const int last_body = rows - 2;
    const Geometry size{80, rows};
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) {
      std::string line = "  ";
      for (int j = 0; j < 56; ++j) line += static_cast<char>('a' + (i * 7 + j * 3) % 26);
      lines.push_back(line);
    }
    VideoMemory video(size);
    auto show_from = [&](std::size_t first) {
      write_text(video, 1, 10, "Baltimore Orioles");
      write_text(video, 4, 1, "April (continued)");
      for (int row = kFirstBody; row <= last_body; ++row) {
        video.blank(row, 1, row, 80, 7);
        write_text(video, row, 1, lines[first + static_cast<std::size_t>(row - kFirstBody)]);
      }
      write_text(video, rows, 3, "PgDn Next  PgUp Back  Esc Exit");
    };
    Renderer renderer;
    Emulator emulator(size);
    show_from(0);
    emulator.feed(renderer.frame(video, size));
    const std::size_t line_bytes = lines[0].size();
    struct Move {
      const char* name;
      std::size_t first;
    };
    const Move moves[] = {{"down", 1}, {"down", 2},       {"up", 1},
                          {"up", 0},   {"three down", 3}, {"two up", 1}};
    for (const Move& move : moves) {
      SCOPED_TRACE(move.name);
      show_from(move.first);
      const std::string bytes = renderer.frame(video, size);
      emulator.feed(bytes);
      ASSERT_NO_FATAL_FAILURE(expect_shows(emulator, video, size));
      const std::string_view name = move.name;
      const std::size_t moved = name.starts_with("three") ? 3 : name.starts_with("two") ? 2 : 1;
      // Each line brought in: its text and a cursor move; the scroll, a new region.
      EXPECT_LE(bytes.size(), moved * (line_bytes + 8) + 30) << bytes;
    }
  }
}

// Backspace at the prompt: the cell left of the cursor blanked and the cursor on it, in a
// byte to move back and the erase.
TEST(Renderer, ABackspaceCostsAMoveLeftAndAnErase) {
  VideoMemory video;
  write_text(video, 24, 10, "Select: 12");
  video.cursor = {24, 20, true, pc::kUnderlineCursor};
  Renderer renderer;
  Emulator emulator({80, 25});
  emulator.feed(renderer.frame(video, {80, 25}));
  video.put(24, 19, Cell{});
  video.cursor.column = 19;
  const std::string bytes = renderer.frame(video, {80, 25});
  emulator.feed(bytes);
  expect_shows(emulator, video, {80, 25});
  EXPECT_LE(bytes.size(), 4u) << bytes;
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
  for (int row = 1; row <= 25; ++row)
    write_text(video, row, 1, std::string(80, static_cast<char>('a' + row % 26)));
  video.cursor = {25, 80, true, pc::kUnderlineCursor};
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

// libvterm erases with the current background (bce). A terminal without bce (GNU screen,
// kitty) erases, and scrolls in, cells of its default colours: here the default colours are
// set around every erase, every line feed and every reverse index.
std::string without_bce(const std::string& bytes, std::string& rendition) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '\n') {
      out += "\x1b[39;49m\n" + rendition;
      continue;
    }
    if (c == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == 'M') {
      out += "\x1b[39;49m\x1bM" + rendition;
      ++at;
      continue;
    }
    if (c != '\x1b' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      out += c;
      continue;
    }
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    const std::string sequence = bytes.substr(at, end - at + 1);
    if (sequence.back() == 'm') rendition += sequence;
    if (sequence.back() == 'K' || sequence.back() == 'J' || sequence.back() == 'S' ||
        sequence.back() == 'T') {
      out.append("\x1b[39;49m").append(sequence).append(rendition);
    } else {
      out += sequence;
    }
    at = end;
  }
  return out;
}

// Every blank cell of the screen, and of the terminal around it, is light grey on black,
// whatever the terminal's erase does.
TEST(Renderer, WithoutBceEveryBlankCellIsLightGreyOnBlack) {
  for (const Geometry terminal : {Geometry{80, 25}, Geometry{80, 24}, Geometry{100, 30}}) {
    SCOPED_TRACE(std::to_string(terminal.columns) + "x" + std::to_string(terminal.rows));
    terminal::TerminalCapabilities caps = terminal::xterm_capabilities();
    caps.back_colour_erase = false;
    Renderer renderer(caps);
    Emulator emulator(terminal);
    std::mt19937 random(20);
    VideoMemory video;
    for (int row = 1; row <= 24; ++row)
      write_text(video, row, 1, std::string(70, static_cast<char>('a' + row)));
    std::string rendition;
    for (int frame = 0; frame < 40; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      if (random() % 2 == 0) video.scroll_up(1, 24, 7);
      if (random() % 7 == 0) video.blank(1, 1, 24, 80, 7);
      if (random() % 11 == 0) video.scroll_up(1, 25, 7);
      // A pager's body, a line or a few either way.
      if (random() % 3 == 0) video.scroll_up(4, 20, 7);
      if (random() % 3 == 0) shift_down(video, 4, 20);
      if (random() % 5 == 0) {
        video.scroll_up(4, 20, 7);
        video.scroll_up(4, 20, 7);
      }
      write_text(video, 1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 40),
                 std::string(static_cast<std::size_t>(random() % 30), 'x'));
      video.cursor.row = 24;
      emulator.feed(without_bce(renderer.frame(video, terminal), rendition));
      ASSERT_NO_FATAL_FAILURE(expect_shows(emulator, video, terminal));
      // The cells outside the screen on a larger terminal too.
      for (int row = 1; row <= terminal.rows; ++row) {
        for (int column = 1; column <= terminal.columns; ++column) {
          ASSERT_EQ(emulator.colours(row, column), std::make_pair(7, 0))
              << "row " << row << " column " << column;
        }
      }
    }
  }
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
  // clang-format off
  const Case cases[] = {
      {"Emulated\r\n", "Emulated\r\n"},
      {"ab\bc", "ab\bc"},
      {"\x1b[2J", "\u2190[2J"},
      {"\x01\x7f", "\u263a\u2302"},
      {"\x82t\xe9", "\u00e9t\u0398"},
      {"\t", "\u25cb"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(terminal::teletype_text(c.text), c.bytes);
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
  EXPECT_NE(bytes.find("\xe2\x94\x80"), std::string::npos);   // code 196 as U+2500
  EXPECT_NE(bytes.find("\x1b[0;37;40m"), std::string::npos);  // attribute 7
}

// Bytes typed or taken from the environment, written to a terminal: each shows as its glyph
// in one cell, and nothing of them acts on the terminal.
TEST(GlyphsForTerminal, NoByteActsOnTheTerminalAndEachShowsAsItsGlyph) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::string every_byte;
  for (int code = 0; code < 256; ++code) {
    if (code != '\t' && code != '\n' && code != '\r') every_byte.push_back(static_cast<char>(code));
  }
  // clang-format off
  const Case cases[] = {
      {"erase the screen", "\x1b[2J\x1b[H"},
      {"a title and a bell", "\x1b]0;owned\x07"},
      {"the 8-bit CSI", "\x9b" "31m"},
      {"UTF-8 of another set", "\xc3\xa9"},
      {"every byte but the line ends and tab", every_byte.substr(0, 80)},
      {"the rest", every_byte.substr(80, 80)},
      {"and more", every_byte.substr(160, 80)},
      {"and the last", every_byte.substr(240)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulator emulator({80, 25});
    emulator.feed("\x1b[3;1H");
    emulator.feed(pc::glyphs_for_terminal(c.bytes));
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      ASSERT_EQ(emulator.glyph(3, static_cast<int>(i) + 1),
                pc::unicode_of_cp437(static_cast<std::uint8_t>(c.bytes[i])))
          << "byte " << i;
    }
    const VTermPos cursor = emulator.cursor();
    EXPECT_EQ(cursor.row, 2);
    EXPECT_EQ(cursor.col, std::min<int>(static_cast<int>(c.bytes.size()), 79));
  }
  EXPECT_EQ(pc::glyphs_for_terminal("a\tb\r\n"), "a\tb\r\n");
}

}  // namespace
}  // namespace gd

namespace gd {
namespace {

using terminal::TerminalCapabilities;

// A terminal may lack any capability but cursor addressing; what it lacks is done without,
// and the screen still comes out exact.
TEST(Renderer, ScreensAreExactWhateverCapabilitiesTheTerminalLacks) {
  struct Case {
    const char* name;
    void (*strip)(TerminalCapabilities&);
  };
  // clang-format off
  const Case cases[] = {
      {"no scroll region", [](TerminalCapabilities& c) { c.scroll_region.clear(); }},
      {"no index", [](TerminalCapabilities& c) { c.scroll_forward.clear(); }},
      {"no reverse index", [](TerminalCapabilities& c) { c.scroll_reverse.clear(); c.scroll_reverse_rows.clear(); }},
      {"no index by rows",
       [](TerminalCapabilities& c) { c.scroll_forward_rows.clear(); c.scroll_reverse_rows.clear(); }},
      {"no cursor left", [](TerminalCapabilities& c) { c.cursor_left.clear(); }},
      {"no erase to end of row", [](TerminalCapabilities& c) { c.erase_line.clear(); }},
      {"no clear", [](TerminalCapabilities& c) { c.clear_screen.clear(); }},
      {"no clear and no erase", [](TerminalCapabilities& c) { c.clear_screen.clear(); c.erase_line.clear(); }},
      {"no relative moves", [](TerminalCapabilities& c) { c.column_right.clear(); }},
      {"no colours, no cursor control",
       [](TerminalCapabilities& c) {
         c.foreground.clear(); c.background.clear(); c.hide_cursor.clear(); c.show_cursor.clear();
         c.cursor_style.clear(); c.normal_rendition.clear();
       }},
      {"padding in every sequence",
       [](TerminalCapabilities& c) {
         c.cursor_address = "\x1b[%i%p1%d;%p2%dH$<5>"; c.clear_screen = "\x1b[H\x1b[J$<50>";
         c.erase_line = "\x1b[K$<3/>";
       }},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (const Geometry terminal : {Geometry{80, 25}, Geometry{80, 20}}) {
      SCOPED_TRACE(std::string(c.name) + " on 80x" + std::to_string(terminal.rows));
      TerminalCapabilities caps = terminal::xterm_capabilities();
      c.strip(caps);
      std::mt19937 random(27);
      VideoMemory video;
      Renderer renderer(caps);
      Emulator emulator(terminal);
      for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (random() % 3 == 0) video.scroll_up(1, 24, 7);
        if (random() % 4 == 0) video.scroll_up(4, 2 + static_cast<int>(random() % 3) * 10, 7);
        if (random() % 4 == 0) shift_down(video, 4, 2 + static_cast<int>(random() % 3) * 10);
        if (random() % 9 == 0) video.blank(1, 1, 24, 80, 7);
        const int row = 1 + static_cast<int>(random() % 25);
        write_text(video, row, 1 + static_cast<int>(random() % 70),
                   "text " + std::to_string(frame));
        video.cursor.row = 1 + static_cast<int>(random() % 25);
        video.cursor.column = 1 + static_cast<int>(random() % 80);
        const std::string bytes = renderer.frame(video, terminal);
        EXPECT_EQ(bytes.find("$<"), std::string::npos);
        emulator.feed(bytes);
        ASSERT_NO_FATAL_FAILURE(expect_shows(emulator, video, terminal));
      }
    }
  }
}

// Where the viewport of a short terminal stands: the rows that end at the cursor's row, and
// the last row on the bottom row while it holds anything.
TEST(Renderer, TheViewportOfAShortTerminalHoldsTheCursorAndTheLastRowInUse) {
  struct Case {
    int terminal_rows;
    int cursor_row;
    bool last_row_used;
    int first_row_shown;   // on terminal row 1
    int bottom_row_shown;  // on the terminal's bottom row
  };
  const Case cases[] = {
      {24, 24, false, 1, 24}, {24, 24, true, 2, 25}, {24, 1, true, 1, 25},  {24, 25, false, 2, 25},
      {20, 24, false, 5, 24}, {20, 24, true, 6, 25}, {20, 3, false, 1, 20}, {10, 17, true, 9, 25},
      {10, 25, true, 16, 25}, {1, 24, true, 24, 24}, {1, 25, true, 25, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("80x" + std::to_string(c.terminal_rows) + " cursor on row " +
                 std::to_string(c.cursor_row) + (c.last_row_used ? ", last row in use" : ""));
    VideoMemory video;
    for (int row = 1; row <= 24; ++row) write_text(video, row, 1, "row " + std::to_string(row));
    if (c.last_row_used) write_text(video, 25, 1, "row 25");
    video.cursor = {c.cursor_row, 7, true, pc::kUnderlineCursor};
    Renderer renderer;
    Emulator emulator({80, c.terminal_rows});
    emulator.feed(renderer.frame(video, {80, c.terminal_rows}));
    auto text_of = [&](int row) {
      std::string text;
      for (int column = 1; column <= 6; ++column)
        text += static_cast<char>(emulator.glyph(row, column));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text;
    };
    auto text_on = [&](int row) {
      return row == 25 && !c.last_row_used ? "" : "row " + std::to_string(row);
    };
    EXPECT_EQ(text_of(1), text_on(c.first_row_shown));
    EXPECT_EQ(text_of(c.terminal_rows), text_on(c.bottom_row_shown));
  }
}

// At an ending the cursor stands where it is when its row is blank from there on; otherwise
// on the next blank row, or on a new row scrolled in at the bottom.
TEST(Renderer, TheEndingLeavesTheCursorOnABlankRow) {
  struct Case {
    const char* name;
    int cursor_row;
    int cursor_column;
    std::vector<int> rows_with_text;  // "text" from column 1
    int expected_row;                 // on the 80x24 terminal
    int expected_column;
  };
  const Case cases[] = {
      {"after the text", 3, 5, {3}, 3, 5},
      {"on the text", 3, 1, {3}, 4, 1},
      {"on text with text below", 3, 2, {3, 4, 5}, 6, 1},
      {"on the last row in use", 25, 1, {23, 24, 25}, 24, 1},
      {"blank screen", 1, 1, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoMemory video;
    for (int row : c.rows_with_text) write_text(video, row, 1, "text");
    video.cursor = {c.cursor_row, c.cursor_column, false, pc::kUnderlineCursor};
    Renderer renderer;
    Emulator emulator({80, 24});
    emulator.feed(renderer.frame(video, {80, 24}));
    emulator.feed(renderer.release(video, true));
    EXPECT_EQ(emulator.cursor().row + 1, c.expected_row);
    EXPECT_EQ(emulator.cursor().col + 1, c.expected_column);
    for (int column = c.expected_column; column <= 80; ++column) {
      ASSERT_EQ(emulator.glyph(c.expected_row, column), U' ') << "column " << column;
    }
  }
}

// A teletype's paper: printable bytes, CR and LF only.
class Paper {
 public:
  void feed(const std::string& bytes) {
    for (const char byte : bytes) {
      ASSERT_NE(byte, '\x1b') << "an escape sequence on a line terminal";
      if (byte == '\r') {
        column_ = 0;
      } else if (byte == '\n') {
        ++line_;
      } else {
        if (lines_.size() <= line_) lines_.resize(line_ + 1);
        std::string& line = lines_[line_];
        if (line.size() <= column_) line.resize(column_ + 1, ' ');
        line[column_++] = byte;
      }
    }
  }
  // The lines, trailing blanks left out; the last one may be the line being written.
  std::vector<std::string> lines() const {
    std::vector<std::string> out(lines_.size() > line_ ? lines_.size() : line_ + 1);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      out[i] = lines_[i].substr(0, lines_[i].find_last_not_of(' ') + 1);
    }
    return out;
  }
  std::size_t column() const { return column_; }

 private:
  std::vector<std::string> lines_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
};

// Without cursor addressing the screen is printed as lines: each row once, the line being
// typed on written on, a window scroll as the next line, a new screen below the old one.
TEST(Renderer, ALineTerminalGetsTheScreenAsLines) {
  TerminalCapabilities caps;  // no cup
  caps.scroll_forward = "\n";
  Renderer renderer(caps);
  ASSERT_TRUE(renderer.line_terminal());
  Paper paper;
  VideoMemory video;
  const Geometry terminal{80, 24};
  auto present = [&] { paper.feed(renderer.frame(video, terminal)); };

  write_text(video, 2, 3, "title");
  write_text(video, 4, 1, "Prompt: ");
  video.cursor = {4, 9, true, pc::kUnderlineCursor};
  present();
  EXPECT_EQ(paper.lines(), (std::vector<std::string>{"  title", "", "Prompt:"}));
  EXPECT_EQ(paper.column(), 8u);

  write_text(video, 4, 9, "12");
  video.cursor.column = 11;
  present();
  video.put(4, 10, Cell{});  // Backspace: the line is written again
  video.cursor.column = 10;
  present();
  EXPECT_EQ(paper.lines().back(), "Prompt: 1");
  EXPECT_EQ(paper.column(), 9u);

  // Enter at the bottom of the window: the window scrolls; the typed line stays as it is.
  for (int row = 5; row <= 24; ++row) write_text(video, row, 1, "r" + std::to_string(row));
  video.cursor = {24, 4, false, pc::kUnderlineCursor};
  present();
  video.scroll_up(1, 24, 7);
  video.cursor = {24, 1, false, pc::kUnderlineCursor};
  present();
  std::vector<std::string> lines = paper.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "r23");
  EXPECT_EQ(lines[lines.size() - 2], "r24");
  EXPECT_EQ(lines.back(), "");

  // A cleared screen with new text comes below everything printed so far.
  const std::size_t before = lines.size();
  video.blank(1, 1, 24, 80, 7);
  write_text(video, 1, 1, "new screen");
  video.cursor = {2, 1, false, pc::kUnderlineCursor};
  present();
  lines = paper.lines();
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines[before - 1], "new screen");
  EXPECT_EQ(renderer.frame(video, terminal), "") << "nothing changed, nothing printed";

  // The ending leaves the shell a line of its own.
  write_text(video, 2, 1, "bye");
  video.cursor.column = 4;
  present();
  paper.feed(renderer.release(video, true));
  EXPECT_EQ(paper.column(), 0u);
  EXPECT_EQ(paper.lines().back(), "");
}

}  // namespace
}  // namespace gd
