// The real program on the terminals users sit at: shorter than the screen, without cursor
// addressing (TERM=dumb), the Linux console, xterm; what each is sent and what its keys mean.
#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

class Terminals : public testing::Test {
 protected:
  void SetUp() override {
    if (program_under_test().empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
  }

  static std::unique_ptr<TerminalHarness> start(const std::string& term, int rows = 25) {
    Options options;
    options.env = plain_environment();
    options.env[1] = "TERM=" + term;
    options.rows = rows;
    return std::make_unique<TerminalHarness>(program_under_test(), options);
  }

  static bool shows(const TerminalHarness& t, int row, std::string_view text) {
    return t.row_text(row).find(text) != std::string::npos;
  }
  // The text on the cursor's row from the cursor on is blank: what the shell writes next
  // covers nothing.
  static bool cursor_row_blank_onwards(const TerminalHarness& t) {
    const auto cursor = t.cursor();
    return t.row_text(cursor.row).find_first_not_of(' ', static_cast<size_t>(cursor.col - 1)) ==
           std::string::npos;
  }
};

// Shorter than the screen: the prompt with the cursor after it on the bottom row; with the
// function-key line on, that line on the bottom row and the prompt above it; the Break wait
// with "*Break*" above "Hit any key to return to system"; after the exit a blank row.
TEST_F(Terminals, ShortTerminalsShowThePromptTheFunctionKeysAndTheBreakWait) {
  for (const int rows : {24, 20, 10}) {
    SCOPED_TRACE("80x" + std::to_string(rows));
    auto t = start("xterm-256color", rows);
    ASSERT_TRUE(
        t->wait_for([&] { return shows(*t, t->cursor().row - 1, kIntro.back()); }, kTimeout))
        << t->dump();
    t->send("x");
    ASSERT_TRUE(t->wait_for(
        [&] { return t->row_trimmed(rows) == kPrompt.substr(0, kPrompt.size() - 2); }, kTimeout))
        << t->dump();
    EXPECT_EQ(t->cursor().row, rows);
    EXPECT_EQ(t->cursor().col, kEntryColumn);
    EXPECT_TRUE(t->cursor().visible);
    // The menu's last team stands above the prompt, as on the full screen.
    EXPECT_EQ(t->row_trimmed(rows - 2), kMenu.back());

    t->send("\x14");  // Ctrl+T
    ASSERT_TRUE(
        t->wait_for([&] { return t->row_text(rows).starts_with("1       2       3"); }, kTimeout))
        << t->dump();
    EXPECT_NE(t->row_text(rows).find("10"), std::string::npos);
    EXPECT_TRUE(shows(*t, rows - 1, kPrompt.substr(0, 40)));
    EXPECT_EQ(t->cursor().row, rows - 1);
    EXPECT_EQ(t->cursor().col, kEntryColumn);

    t->send("\x1c");  // Ctrl+\, the Break key
    ASSERT_TRUE(t->wait_for([&] { return shows(*t, rows, kHitAnyKey); }, kTimeout)) << t->dump();
    EXPECT_TRUE(shows(*t, rows - 1, "*Break*")) << t->dump();
    EXPECT_EQ(t->press_until_exit("k"), 0);
    EXPECT_TRUE(cursor_row_blank_onwards(*t)) << t->dump();
    EXPECT_TRUE(t->cursor().visible);
  }
}

TEST_F(Terminals, TheExitBy27LeavesTheCursorOnABlankRowOfAShortTerminal) {
  for (const int rows : {24, 20, 10}) {
    SCOPED_TRACE("80x" + std::to_string(rows));
    auto t = start("xterm-256color", rows);
    ASSERT_TRUE(
        t->wait_for([&] { return shows(*t, t->cursor().row - 1, kIntro.back()); }, kTimeout));
    t->send("x");
    ASSERT_TRUE(t->wait_for([&] { return t->cursor().col == kEntryColumn; }, kTimeout))
        << t->dump();
    t->send("27\r");
    EXPECT_EQ(t->wait_exit(kTimeout), 0);
    EXPECT_TRUE(cursor_row_blank_onwards(*t)) << t->dump();
  }
}

// No cursor addressing: the screens come as lines, and not one escape sequence is sent; the
// keys still work.
TEST_F(Terminals, ADumbTerminalGetsLinesAndNoEscapeAtAll) {
  auto t = start("dumb");
  ASSERT_TRUE(
      t->wait_for([&] { return t->output().find(kIntro.back()) != std::string::npos; }, kTimeout))
      << t->dump();
  t->send("x");
  ASSERT_TRUE(t->wait_for([&] { return t->output().find(kPrompt) != std::string::npos; }, kTimeout))
      << t->output();
  t->send("2");
  ASSERT_TRUE(
      t->wait_for([&] { return t->output().find(kPrompt + "2") != std::string::npos; }, kTimeout));
  t->send("7");
  ASSERT_TRUE(
      t->wait_for([&] { return t->output().find(kPrompt + "27") != std::string::npos; }, kTimeout));
  t->send("\r");
  EXPECT_EQ(t->wait_exit(kTimeout), 0);
  const std::string& log = t->output();
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  // Lines end with CR LF: the menu's rows stand one below the other.
  EXPECT_NE(log.find(kMenu[6] + "\r\n" + kMenu[7] + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(kPrompt + "27\r\n"), std::string::npos) << log;
}

// The function-key line is not shown on a line terminal: not after Ctrl+T, nor its leftovers
// after "Hit any key to return to system", which is written over the last row.
TEST_F(Terminals, ADumbTerminalShowsNoFunctionKeyLineNorWhatIsLeftOfIt) {
  auto t = start("dumb");
  ASSERT_TRUE(
      t->wait_for([&] { return t->output().find(kIntro.back()) != std::string::npos; }, kTimeout));
  t->send("x");
  ASSERT_TRUE(
      t->wait_for([&] { return t->output().find(kPrompt) != std::string::npos; }, kTimeout));
  t->send("\x14"
          "1");
  ASSERT_TRUE(
      t->wait_for([&] { return t->output().find(kPrompt + "1") != std::string::npos; }, kTimeout));
  t->send("\x1c");
  ASSERT_TRUE(t->wait_for(
      [&] { return t->output().find(std::string(kHitAnyKey)) != std::string::npos; }, kTimeout));
  EXPECT_EQ(t->press_until_exit("k"), 0);
  const std::string& log = t->output();
  EXPECT_NE(log.find("*Break*\r\n" + std::string(kHitAnyKey) + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("5       6"), std::string::npos) << log;
}

// The Linux console: no DECSCUSR, which it does not know; its own CSI ? n c for the insert
// cursor instead.
TEST_F(Terminals, TheLinuxConsoleGetsItsOwnCursorSizes) {
  auto t = start("linux");
  ASSERT_TRUE(t->wait_for_text(23, kIntro.back(), kTimeout)) << t->dump();
  t->send("x");
  ASSERT_TRUE(
      t->wait_for([&] { return t->cursor().col == kEntryColumn && t->cursor().visible; }, kTimeout))
      << t->dump();
  t->clear_output_log();
  t->send("\x1b[2~");  // Ins: insert mode, the larger cursor
  ASSERT_TRUE(
      t->wait_for([&] { return t->output().find("\x1b[?4c") != std::string::npos; }, kTimeout))
      << t->output();
  t->send("27\r");
  EXPECT_EQ(t->wait_exit(kTimeout), 0);
  EXPECT_FALSE(std::regex_search(t->output(), std::regex("\x1b\\[[0-9]* q"))) << t->output();
}

// ESC TAB is Shift+Tab where the terminal's description says so (the Linux console), and
// Alt+Tab elsewhere, which the intro's key wait loses; CSI Z is Shift+Tab everywhere. A key
// typed after it shows which: when the intro took the first key, the second one is typed at
// the prompt.
TEST_F(Terminals, EscTabLeavesTheIntroOnlyWhereItIsShiftTab) {
  struct Case {
    const char* term;
    std::string key;
    bool leaves_intro;
  };
  // clang-format off
    const Case cases[] = {
        {"linux", "\x1b\t", true},
        {"xterm-256color", "\x1b\t", false},
        {"xterm-256color", "\x1b[Z", true},
        {"linux", "\x1b[Z", true},
        {"gamedays-no-such-terminal", "\x1b\t", false},
    };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.key[1] == '\t' ? " ESC TAB" : " CSI Z"));
    auto t = start(c.term);
    ASSERT_TRUE(t->wait_for_text(23, kIntro.back(), kTimeout)) << t->dump();
    t->send(c.key + "5");
    ASSERT_TRUE(t->wait_for([&] { return t->cursor().col >= kEntryColumn; }, kTimeout))
        << t->dump();
    t->send("9");
    const std::string typed = c.leaves_intro ? "59" : "9";
    ASSERT_TRUE(t->wait_for([&] { return t->row_trimmed(24) == kPrompt + typed; }, kTimeout))
        << t->dump();
  }
}

}  // namespace
}  // namespace gd::e2e
