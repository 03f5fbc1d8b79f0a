// The number entry on the fake platform: the rejection dialogue as it stands on the rows (run
// through the whole program, under the real menu), what is accepted, and that a rejected line
// leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/entry/entry.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

using pc::KeyEvent;
using namespace pc::key_codes;
using test::FakePlatform;
using test::press;

constexpr std::string_view kPrompt =
    "          Select the team number or 27 to EXIT and press [ENTER]  ";
constexpr int kAnchor = 67;

const KeyEvent kEnter = press(kCarriageReturn, kScanEnter);
const KeyEvent kHome = test::extended(kScanHome);

std::string padded(std::string_view text) {
  std::string row(text);
  row.resize(80, ' ');
  return row;
}

// Row `row` of the freshly drawn menu, padded.
std::string menu_row(int row) {
  if (row > static_cast<int>(app::kMenuLines.size())) return padded("");
  return padded(app::kMenuLines[static_cast<std::size_t>(row - 1)]);
}

void type_lines(FakePlatform& fake, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    for (char c : line) fake.then_keys({press(static_cast<std::uint8_t>(c))});
    fake.then_keys({kEnter});
  }
}

// A console of its own on a fresh fake, with the cursor where the prompt goes.
struct PromptConsole {
  PromptConsole() {
    console.screen.start();
    console.keys.start();
    console.screen.place_cursor(24, 1);
  }
  FakePlatform fake;
  platform::Platform services = fake.services();
  console::Console console{services};
};

// The whole program: the intro key, the lines, then the script hangs up.
void run_with_lines(FakePlatform& fake, const std::vector<std::string>& lines) {
  fake.then_type("x");
  type_lines(fake, lines);
  platform::Platform services = fake.services();
  lifecycle::run_program(services, app::run_flow);
}

TEST(NumberEntry, RejectedLinesAsTheyStandOnTheRows) {
  struct Case {
    const char* line;
    std::vector<std::string> from_bottom;  // row 24 upwards, before the menu
  };
  const std::string p(kPrompt);
  const std::vector<Case> cases = {
      {"abc", {p, "Redo from start", "", p + "abc"}},
      {"5,6", {p, "Redo from start", "", p + "5,6"}},
      {"5 x", {p, "Redo from start", "", p + "5 x"}},
      {"1.2.3", {p, "Redo from start", "", p + "1.2.3"}},
      {"1E39", {p, "Redo from start", "Overflow", "", p + "1E39"}},
      {"5.5%", {p, "Redo from start", "Type mismatch", "", p + "5.5%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakePlatform fake;
    run_with_lines(fake, {c.line});
    int row = 24;
    for (const std::string& text : c.from_bottom) {
      EXPECT_EQ(fake.row(row), padded(text)) << "row " << row;
      --row;
    }
    // The menu moved up by as many rows as the dialogue took.
    const int shift = static_cast<int>(c.from_bottom.size()) - 1;
    for (; row >= 1; --row) EXPECT_EQ(fake.row(row), menu_row(row + shift)) << "row " << row;
    // The hang-up came while the new line waited for keys.
    EXPECT_EQ(fake.video().cursor.row, 24);
    EXPECT_EQ(fake.video().cursor.column, kAnchor);
    EXPECT_TRUE(fake.runs.empty());
  }
}

TEST(NumberEntry, AcceptedEntryMovesTheMenuUpOneRow) {
  FakePlatform fake;
  // 26.5 is asked again without a redraw: the entry's own scroll is all that moved.
  run_with_lines(fake, {"26.5"});
  EXPECT_EQ(fake.row(23), padded(std::string(kPrompt) + "26.5"));
  EXPECT_EQ(fake.row(24), padded(kPrompt));
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(fake.row(row), menu_row(row + 1)) << "row " << row;
}

TEST(NumberEntry, CtrlCEndsWithTheBreakReport) {
  FakePlatform fake;
  fake.then_type("x");
  fake.then_type("12\x03");
  fake.then_type("z");  // the return-to-system wait
  platform::Platform services = fake.services();
  EXPECT_EQ(lifecycle::run_program(services, app::run_flow), 0);
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown = shown || fake.row(row).find("*Break*") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(fake.runs.empty());
}

TEST(NumberEntry, RedirectedInputEndingInTheLine) {
  FakePlatform fake;
  fake.stdin_console = false;
  fake.stdin_bytes = "x12";  // the first byte ends the intro wait
  platform::Platform services = fake.services();
  EXPECT_EQ(lifecycle::run_program(services, app::run_flow), 0);
  bool shown = false;
  for (int row = 1; row <= 25; ++row) {
    shown = shown || fake.row(row).find("Input past end of file") != std::string::npos;
  }
  EXPECT_TRUE(shown);
}

// read_number alone, the prompt on row 24 of an otherwise blank screen.
class ReadNumber : public ::testing::Test {
 protected:
  void start() {
    console_.screen.start();
    console_.keys.start();
    console_.screen.place_cursor(24, 1);
  }
  float read() { return entry::read_number(console_, kPrompt); }

  FakePlatform fake;
  platform::Platform services_ = fake.services();
  console::Console console_{services_};
};

TEST_F(ReadNumber, AcceptedLines) {
  struct Case {
    const char* line;
    float value;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"27", 27.0f}, {" 27 ", 27.0f}, {"2 7", 27.0f}, {"&H1A", 26.0f}, {"5%", 5.0f},
      {"", 0.0f},    {"   ", 0.0f},  {"1E-50", 0.0f}, {"26.5", 26.5f},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PromptConsole prompt;
    FakePlatform& local = prompt.fake;
    console::Console& console = prompt.console;
    type_lines(local, {c.line});
    EXPECT_EQ(entry::read_number(console, kPrompt), c.value);
    // One line end: the prompt and the line moved up one row; the cursor on a blank row 24.
    EXPECT_EQ(local.row(23), padded(std::string(kPrompt) + c.line));
    EXPECT_EQ(local.row(24), padded(""));
    EXPECT_EQ(console.screen.row(), 24);
    EXPECT_EQ(console.screen.column(), 1);
  }
}

TEST_F(ReadNumber, NothingOfARejectedLineRemains) {
  start();
  type_lines(fake, {"5,6", "7"});
  EXPECT_EQ(read(), 7.0f);
  EXPECT_EQ(fake.row(23), padded(std::string(kPrompt) + "7"));
}

TEST_F(ReadNumber, KeysTypedBeforeThePromptComeFirst) {
  start();
  fake.type_ahead("4");
  type_lines(fake, {"2"});
  EXPECT_EQ(read(), 42.0f);
}

// Twenty characters take two rows after the prompt. With the cursor moved back to the first,
// the line end lands on the second row, which keeps its last 6 characters; from the end it
// scrolls once more.
TEST_F(ReadNumber, LineEndAfterATwoRowText) {
  const std::string digits = "12345678901234567890";
  struct Case {
    const char* name;
    bool home;
    std::vector<std::string> from_bottom;
  };
  const std::vector<Case> cases = {
      {"Home, Enter", true, {"567890", std::string(kPrompt) + "12345678901234"}},
      {"Enter at the end", false, {"", "567890", std::string(kPrompt) + "12345678901234"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromptConsole prompt;
    FakePlatform& local = prompt.fake;
    console::Console& console = prompt.console;
    for (char d : digits) local.then_keys({press(static_cast<std::uint8_t>(d))});
    if (c.home) local.then_keys({kHome});
    local.then_keys({kEnter});
    EXPECT_FLOAT_EQ(entry::read_number(console, kPrompt), 1.2345679e19f);
    int row = 24;
    for (const std::string& text : c.from_bottom) EXPECT_EQ(local.row(row--), padded(text));
    EXPECT_EQ(console.screen.row(), 24);
    EXPECT_EQ(console.screen.column(), 1);
  }
}

// Redirected both ways: the dialogue is the bytes on standard output, each line ended by
// carriage return and line feed.
TEST_F(ReadNumber, RedirectedDialogue) {
  fake.stdin_console = false;
  fake.stdout_console = false;
  fake.stdin_bytes = "abc\r1E39\r7\r";
  start();
  EXPECT_EQ(read(), 7.0f);
  const std::string p(kPrompt);
  EXPECT_EQ(fake.stdout_bytes, p + "abc\r\n\r\nRedo from start\r\n" + p +
                                   "1E39\r\n\r\nOverflow\r\nRedo from start\r\n" + p + "7\r\n");
  EXPECT_EQ(fake.row(24), padded(""));
}

TEST_F(ReadNumber, RedirectedOutputFromTheKeyboard) {
  fake.stdout_console = false;
  start();
  type_lines(fake, {"12"});
  EXPECT_EQ(read(), 12.0f);
  EXPECT_EQ(fake.stdout_bytes, std::string(kPrompt) + "12\r\n");
}

}  // namespace
}  // namespace gd
