/*
 * Drives screen::Screen through its public calls and checks what reaches a FakePlatform: cells,
 * cursor, output and printer bytes, bells. One fake serves as both platform arguments, so a test
 * sets it up first (terminal size, console or redirected output), then calls start() and usually
 * clear_screen() before it writes. Table cases share one screen or platform setup, so each pass
 * brings the state it depends on back to a known point. Rows and columns count from 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/errors/errors.h"
#include "console/screen/screen.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

using pc::Geometry;
using test::FakePlatform;

class ScreenTest : public ::testing::Test {
 protected:
  // Counts how often the screen asks to wait for tones. The counter is declared after screen and
  // so initialised after it: the callback may run from start() on, but not during construction.
  ScreenTest() : screen(fake, fake, [this] { ++tone_waits; }) {}

  void start(bool stdout_console = true) {
    fake.stdout_console = stdout_console;
    screen.start();
  }

  // Turns a thrown Ending into its code and a normal return into 0, so a table can hold 0 for a
  // call that must succeed. Other exceptions pass through and fail the test.
  ErrorCode error_of(const std::function<void()>& action) {
    try {
      action();
    } catch (const Ending& ending) {
      return ending.code;
    }
    return 0;
  }

  // Declared before screen, which keeps using it: members are destroyed in reverse order, so the
  // fake outlives the screen.
  FakePlatform fake;
  screen::Screen screen;
  int tone_waits = 0;
};

// A width of 40 survives an unsuitable height, so 40x30 becomes 40x25, while 20x10 and 132x43 fall
// back to 80x25.
TEST(AdoptGeometry, KeepsTheTextModesAndOtherwiseSetsTheStandardOne) {
  struct Case {
    std::optional<Geometry> shown;
    Geometry adopted;
  };
  // clang-format off
  const Case cases[] = {
      {Geometry{80, 25}, {80, 25}}, {Geometry{40, 25}, {40, 25}}, {Geometry{80, 43}, {80, 43}},
      {Geometry{80, 50}, {80, 50}}, {Geometry{40, 50}, {40, 50}}, {Geometry{80, 24}, {80, 25}},
      {Geometry{132, 43}, {80, 25}}, {Geometry{40, 30}, {40, 25}}, {Geometry{20, 10}, {80, 25}},
      {std::nullopt, {80, 25}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? std::to_string(c.shown->columns) + "x" + std::to_string(c.shown->rows)
                         : "no terminal");
    EXPECT_EQ(screen::adopt_geometry(c.shown), c.adopted);
  }
}

TEST_F(ScreenTest, ClearScreenBlanksAllRowsAndHomesTheCursor) {
  start();
  screen.place_cursor(25, 1);
  screen.write_char('x');
  screen.place_cursor(12, 40);
  screen.write_char('y');
  screen.clear_screen();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(fake.trimmed_row(row), "") << "row " << row;
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_FALSE(fake.video().cursor.visible);
}

// A text longer than the columns left starts on the next row, unless the cursor is in column 1.
// From column 40 there are 80 - 40 + 1 = 41 columns: 41 characters stay on row 5, 50 move to row
// 6. From column 1, 200 characters fill rows 5 and 6 and half of row 7, so the cursor ends on row
// 8.
TEST_F(ScreenTest, WriteLineWrapsRestsAndFitsAsTheRulesSay) {
  struct Case {
    std::string name;
    int start_column;
    std::size_t length;
    int text_row;  // where the first character lands
    int text_column;
    int end_row;  // the cursor afterwards, always in column 1
  };
  const Case cases[] = {
      {"empty text is a line end alone", 1, 0, 5, 1, 6},
      {"80 characters fill the row; one line end", 1, 80, 5, 1, 6},
      {"81 characters wrap the last one", 1, 81, 5, 1, 7},
      {"50 characters from column 40 go to the next row first", 40, 50, 6, 1, 7},
      {"41 characters from column 40 fit exactly", 40, 41, 5, 40, 6},
      {"from column 1 any length starts in place", 1, 200, 5, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    screen.clear_screen();
    screen.place_cursor(5, c.start_column);
    std::string text(c.length, 'a');
    if (!text.empty()) text.back() = 'z';
    screen.write_line(text);
    EXPECT_EQ(screen.row(), c.end_row);
    EXPECT_EQ(screen.column(), 1);
    if (c.length > 0) {
      EXPECT_EQ(fake.video().at(c.text_row, c.text_column).character, 'a');
      // The last character lands where reading order puts it.
      const int last = (c.text_row - 1) * 80 + c.text_column - 1 + static_cast<int>(c.length) - 1;
      // For 81 characters from row 5, column 1, last is 4 * 80 + 81 - 1 = 400, which is row 400 /
      // 80 + 1 = 6 and column 400 % 80 + 1 = 1.
      EXPECT_EQ(fake.video().at(last / 80 + 1, last % 80 + 1).character, 'z');
    }
  }
}

TEST_F(ScreenTest, ALineEndOnTheBottomRowsScrollsTheWindowButNotTheLastRow) {
  start();
  screen.clear_screen();
  screen.write_line("top");
  screen.place_cursor(24, 1);
  // The text lands on row 24, and its line end scrolls it up to row 23 while the cursor stays on
  // row 24.
  screen.write_line("bottom");
  screen.place_cursor(25, 1);
  screen.write_char('L');
  EXPECT_EQ(fake.trimmed_row(23), "bottom");
  EXPECT_EQ(fake.trimmed_row(24), "");
  EXPECT_EQ(fake.trimmed_row(1), "");  // "top" scrolled away
  screen.end_line();                   // from row 25: scrolls like row 24
  EXPECT_EQ(fake.trimmed_row(22), "bottom");
  EXPECT_EQ(fake.trimmed_row(25), "L");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

// Row 25 can be addressed while the function key line is off and is refused with code 5 while it
// is on; row 24 stays open either way.
TEST_F(ScreenTest, PlaceCursorRaisesIllegalFunctionCallOutsideTheScreen) {
  struct Case {
    int row;
    int column;
    bool function_keys;
    ErrorCode expected;
  };
  // clang-format off
  const Case cases[] = {
      {1, 1, false, 0},   {24, 80, false, 0}, {25, 1, false, 0},  {25, 1, true, 5},
      {26, 1, false, 5},  {0, 1, false, 5},   {1, 0, false, 5},   {1, 81, false, 5},
      {-1, 1, false, 5},  {256, 1, false, 5}, {24, 80, true, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    start();
    screen.set_function_key_line(c.function_keys);
    screen.place_cursor(3, 3);
    EXPECT_EQ(error_of([&] { screen.place_cursor(c.row, c.column); }), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(screen.row(), 3);  // the cursor did not move
      EXPECT_EQ(screen.column(), 3);
    }
  }
}

// 28 steps right, 29 left, 30 up and 31 down; 11 goes home and 9 to the next tab stop. Right and
// left cross row ends (5,80 to 6,1 and 5,1 to 4,80) but stop at 24,80 and 1,1, and none of the
// four leaves row 25. Tab stops are 8 columns apart: columns 9 and 12 both lead to 17.
TEST_F(ScreenTest, ControlCodesMoveTheCursorWithoutScrolling) {
  struct Case {
    std::uint8_t code;
    int row;
    int column;
    int expected_row;
    int expected_column;
  };
  // clang-format off
  const Case cases[] = {
      {28, 5, 10, 5, 11}, {28, 5, 80, 6, 1},   {28, 24, 80, 24, 80}, {28, 25, 80, 25, 80},
      {29, 5, 10, 5, 9},  {29, 5, 1, 4, 80},   {29, 1, 1, 1, 1},     {29, 25, 1, 25, 1},
      {30, 5, 10, 4, 10}, {30, 1, 10, 1, 10},  {30, 25, 10, 25, 10},
      {31, 5, 10, 6, 10}, {31, 24, 10, 24, 10}, {31, 25, 10, 25, 10},
      {11, 12, 30, 1, 1}, {9, 5, 1, 5, 9},     {9, 5, 9, 5, 17},     {9, 5, 12, 5, 17},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " at " + std::to_string(c.row) + "," +
                 std::to_string(c.column));
    start();
    screen.clear_screen();
    // Row 1 is the first to go when the window scrolls, so this text still being there shows that
    // nothing scrolled.
    screen.write_line("keep");
    screen.place_cursor(c.row, c.column);
    screen.write_char(c.code);
    EXPECT_EQ(screen.row(), c.expected_row);
    EXPECT_EQ(screen.column(), c.expected_column);
    EXPECT_EQ(fake.trimmed_row(1), "keep");
  }
}

TEST_F(ScreenTest, PrintableCodesShowTheirGlyphsAndTheBellWaitsForTones) {
  start();
  screen.clear_screen();
  // Six codes fill six cells: 8 and 27 show glyphs here and do not act as backspace or escape, so
  // the column ends at 7.
  for (int code : {0, 1, 8, 27, 127, 255}) screen.write_char(static_cast<std::uint8_t>(code));
  EXPECT_EQ(fake.video().at(1, 1).character, 0);
  EXPECT_EQ(fake.video().at(1, 3).character, 8);
  EXPECT_EQ(fake.video().at(1, 6).character, 255);
  EXPECT_EQ(screen.column(), 7);
  screen.write_char(7);
  EXPECT_EQ(tone_waits, 1);
  EXPECT_EQ(fake.bells, 1);
  EXPECT_EQ(screen.column(), 7);
}

// Filling column 80 leaves the logical column at 81 and does not scroll yet. The next character
// takes the line end first, which on row 24 scrolls: 'a' goes up to row 23 and 'b' starts row 24.
TEST_F(ScreenTest, ACharacterAfterTheRestingColumnGoesToTheNextRow) {
  start();
  screen.clear_screen();
  screen.place_cursor(24, 80);
  screen.write_char('a');
  EXPECT_EQ(screen.column(), 81);
  EXPECT_EQ(fake.video().cursor.column, 80);  // drawn on the last column
  screen.write_char('b');
  EXPECT_EQ(fake.trimmed_row(23), std::string(79, ' ') + "a");
  EXPECT_EQ(fake.trimmed_row(24), "b");
}

TEST_F(ScreenTest, FunctionKeyLineHoldsTenFieldsAndComesBackWithEveryClear) {
  start();
  screen.set_function_key_line(true);
  std::string expected;
  for (int key = 1; key <= 10; ++key) {
    std::string field = std::to_string(key);
    // Pads each number to 8 cells, so ten fields fill the 80 columns.
    field.resize(8, ' ');
    expected += field;
  }
  EXPECT_EQ(fake.row(25), expected);
  screen.set_function_key_line(false);
  EXPECT_EQ(fake.trimmed_row(25), "");
  screen.set_function_key_line(true);
  screen.place_cursor(24, 1);
  screen.write_char(12);
  EXPECT_EQ(fake.row(25), expected);
  screen.clear_screen();
  EXPECT_EQ(fake.row(25), expected);
}

TEST_F(ScreenTest, RedirectedOutputGetsCrLfAndKeepsItsOwnColumn) {
  start(false);
  screen.clear_screen();
  screen.write_line("abc");
  screen.write_line("");
  // Of these bytes 0 is dropped, 7 and 9 are written unchanged and 10 becomes CR LF. The 7
  // therefore reaches the output as a byte and rings nothing.
  for (int code : {0x78, 0, 9, 0x79, 7, 10}) screen.write_char(static_cast<std::uint8_t>(code));
  // The fit check uses the output's column: after 75 characters 5 are free, so 7 start anew.
  screen.write_char('\r');
  for (int i = 0; i < 75; ++i) screen.write_char('-');
  screen.write_line("1234567");
  EXPECT_EQ(fake.stdout_bytes,
            "abc\r\n\r\nx\ty\x07\r\n\r\n" + std::string(75, '-') + "\r\n1234567\r\n");
  EXPECT_EQ(fake.trimmed_row(1), "");  // nothing drawn
  EXPECT_EQ(fake.bells, 0);
}

// A text goes to a redirected output in runs: the same bytes and the same column as its
// bytes written one at a time, with one write for each stretch between the bytes that are
// dropped (0) or become CR LF. Bytes above 127 and the controls written as they are (1 to 8,
// 9, 11, 12, 14 and up) stay in the run.
TEST(RedirectedRuns, WriteAsTheBytesOneAtATimeWouldInOnePieceEach) {
  struct Case {
    std::string name;
    std::string text;
    // Writes expected after the leading '>'. In the line end case the runs ab, cd, ef and gh and
    // two line ends make 6; the 0 byte splits ef from gh but adds no write of its own.
    int writes;
  };
  const std::string long_plain(200, 'p');
  // clang-format off
  const Case cases[] = {
      {"plain", long_plain, 1},
      {"line ends and a dropped byte", std::string("ab\rcd\nef", 8) + std::string(1, '\0') + "gh", 6},
      {"tabs, vertical tab and form feed in the run", "a\tbcdefghij\t\x0bk\x0cl\tm", 1},
      {"controls and bytes above 127 in the run",
       std::string("\x01\x07\x08\x0e\x1b\x7f\x80\x8d\xfe\xff") + long_plain + "\x8c", 1},
      {"only line ends", "\r\r\n", 3},
      {"empty", "", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform bytewise;
    FakePlatform runs;
    bytewise.stdout_console = runs.stdout_console = false;
    screen::Screen one_at_a_time(bytewise, bytewise, [] {});
    screen::Screen in_runs(runs, runs, [] {});
    one_at_a_time.start();
    in_runs.start();
    // Starting off column 1, so that a column counted from the wrong place shows.
    one_at_a_time.write_char('>');
    in_runs.write_char('>');
    const int writes_before = runs.stdout_writes;
    for (char byte : c.text) one_at_a_time.write_char(static_cast<std::uint8_t>(byte));
    in_runs.write_text(c.text);
    EXPECT_EQ(runs.stdout_bytes, bytewise.stdout_bytes);
    EXPECT_EQ(in_runs.output_column(), one_at_a_time.output_column());
    EXPECT_EQ(runs.stdout_writes - writes_before, c.writes);
  }
}

TEST_F(ScreenTest, PrintEchoCopiesScreenBytesWithLineFeedsAndReportsFailures) {
  start();
  screen.clear_screen();
  screen.toggle_print_echo();
  screen.write_line("ab");
  screen.write_char('\r');
  EXPECT_EQ(fake.printer_bytes, "ab\r\n\r\n");
  // The failure surfaces at the next echoed character, as an error raised out of write_char.
  fake.printer_failure = platform::DeviceFailure::no_such_unit;
  EXPECT_EQ(error_of([&] { screen.write_char('c'); }), error::kDeviceUnavailable);
  fake.printer_failure = platform::DeviceFailure::write_fault;
  EXPECT_EQ(error_of([&] { screen.write_char('c'); }), error::kDeviceFault);
  fake.printer_failure = platform::DeviceFailure::other;
  EXPECT_EQ(error_of([&] { screen.write_char('c'); }), error::kDeviceIoError);
}

TEST_F(ScreenTest, TeletypeScrollsTheWholeScreenFromTheLastRow) {
  start();
  screen.clear_screen();
  screen.write_line("first");
  screen.place_cursor(25, 1);
  screen.write_char('L');
  // The line feed on row 25 scrolls all 25 rows, where end_line() would leave the last row in
  // place. The four letters then leave the cursor in column 5.
  screen.write_teletype("\r\nnext");
  EXPECT_EQ(fake.trimmed_row(24), "L");  // the last row moved up with the rest
  EXPECT_EQ(fake.trimmed_row(25), "next");
  EXPECT_EQ(fake.trimmed_row(1), "");
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 5);
}

// Until the first clear the terminal keeps what it shows: a teletype text goes to the
// terminal's own cursor, the bell rings between its parts; after the clear it is drawn.
TEST_F(ScreenTest, TeletypeTextBeforeTheFirstClearGoesToTheTerminalsCursor) {
  start();
  screen.write_teletype("Emulated\r\n");
  screen.write_teletype("a\ab");
  EXPECT_EQ(fake.teletype_bytes, "Emulated\r\nab");
  EXPECT_EQ(fake.bells, 1);
  screen.clear_screen();
  EXPECT_FALSE(fake.teletype_mode);
  screen.write_teletype("drawn");
  EXPECT_EQ(fake.teletype_bytes, "Emulated\r\nab");
  EXPECT_EQ(fake.trimmed_row(1), "drawn");

  // With output redirected, the text goes to standard output even before a clear, and the
  // terminal's own cursor gets nothing.
  FakePlatform redirected;
  redirected.stdout_console = false;
  screen::Screen other(redirected, redirected, [] {});
  other.start();
  other.write_teletype("to the file\r\n");
  EXPECT_EQ(redirected.stdout_bytes, "to the file\r\n");
  EXPECT_EQ(redirected.teletype_bytes, "");
}

TEST_F(ScreenTest, FortyColumnScreenWrapsLongLines) {
  fake.terminal_size = Geometry{40, 25};
  start();
  screen.clear_screen();
  screen.write_line(std::string(45, 'w'));
  EXPECT_EQ(fake.trimmed_row(1), std::string(40, 'w'));
  EXPECT_EQ(fake.trimmed_row(2), std::string(5, 'w'));
  EXPECT_EQ(screen.row(), 3);
  screen.set_function_key_line(true);
  // Forty columns hold five fields of 8; the blanks after the 5 are trimmed.
  EXPECT_EQ(fake.trimmed_row(25), "1       2       3       4       5");
}

}  // namespace
}  // namespace gd
