// The real program in a pseudo-terminal: the intro screen, the menu, a number above 26 and
// below 27 (the menu scrolls up one row), the exit by 27, resizes and a hang-up.
#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 25;

// Rows from row 1 down; rows beyond the end are blank.
using Screen = std::vector<std::string>;

class MenuE2E : public testing::Test {
 protected:
  void SetUp() override {
    const std::string binary = program_under_test();
    if (binary.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
    Options options;
    options.env = plain_environment();
    term_ = std::make_unique<TerminalHarness>(binary, options);
  }

  TerminalHarness& term() { return *term_; }

  // Every row of the terminal against `screen`, padded to the full width.
  void expect_screen(const Screen& screen) {
    for (int row = 1; row <= kRows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      size_t i = static_cast<size_t>(row - 1);
      EXPECT_EQ(term().row_text(row), padded(i < screen.size() ? screen[i] : ""));
    }
  }

  static Screen intro_screen() {
    Screen s(2, "");
    s.insert(s.end(), kIntro.begin(), kIntro.end());
    return s;
  }

  static Screen menu_screen() {
    Screen s = kMenu;
    s.resize(23, "");
    s.push_back(kPrompt);
    return s;
  }

  bool rows_are(int first_row, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (term().row_text(first_row + static_cast<int>(i)) != padded(texts[i])) return false;
    return true;
  }

  bool cursor_at(int row, int col) {
    auto c = term().cursor();
    return c.row == row && c.col == col;
  }

  void reach_intro() {
    ASSERT_TRUE(term().wait_for([&] { return rows_are(23, {kIntro.back()}); }, kTimeout))
        << term().dump();
  }

  void reach_menu() {
    ASSERT_NO_FATAL_FAILURE(reach_intro());
    term().send("x");
    ASSERT_TRUE(term().wait_for(
        [&] { return rows_are(24, {kPrompt}) && cursor_at(24, kEntryColumn); }, kTimeout))
        << term().dump();
  }

  std::unique_ptr<TerminalHarness> term_;
};

TEST_F(MenuE2E, IntroScreenStandsOnRows3To23) {
  ASSERT_NO_FATAL_FAILURE(reach_intro());
  expect_screen(intro_screen());
  EXPECT_EQ(term().cursor().row, 24);
  EXPECT_EQ(term().cursor().col, 1);
}

TEST_F(MenuE2E, AnyKeyShowsTheMenuAndThePrompt) {
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  // The key that left the intro is consumed: row 24 holds the prompt and nothing after it.
  expect_screen(menu_screen());
  auto c = term().cursor();
  EXPECT_EQ(c.row, 24);
  EXPECT_EQ(c.col, kEntryColumn);
  EXPECT_TRUE(c.visible);
}

TEST_F(MenuE2E, NumberBetween26And27ScrollsTheMenuUpOneRow) {
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  term().send("26.5\r");
  ASSERT_TRUE(term().wait_for(
      [&] {
        return rows_are(23, {kPrompt + "26.5", kPrompt}) && cursor_at(24, kEntryColumn);
      },
      kTimeout))
      << term().dump();
  Screen moved(kMenu.begin() + 1, kMenu.end());  // the top banner row is gone
  moved.resize(22, "");
  moved.push_back(kPrompt + "26.5");
  moved.push_back(kPrompt);
  expect_screen(moved);
  EXPECT_TRUE(term().cursor().visible);
}

TEST_F(MenuE2E, ChoiceOf27ClearsTheScreenAndRestoresTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  term().send("27\r");
  ASSERT_EQ(term().wait_exit(kTimeout), std::optional<int>(0)) << term().dump();
  expect_screen({});
  EXPECT_EQ(term().cursor().row, 1);
  EXPECT_EQ(term().cursor().col, 1);
  EXPECT_TRUE(term().cursor().visible);
  // Recorded before the program was executed, so it is what the program found.
  EXPECT_EQ(term().termios_now(), term().initial_termios());
}

}  // namespace
}  // namespace gd::e2e

namespace gd::e2e {
namespace {

// A resize redraws everything: a larger terminal shows the whole screen at its top left, a
// smaller one the part that fits, and back at 80x25 nothing of either is left over.
TEST_F(MenuE2E, AResizedTerminalIsRedrawnWhole) {
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  term().resize(30, 100);
  ASSERT_TRUE(term().wait_for([&] { return term().row_text(24).substr(0, 80) == padded(kPrompt); },
                              kTimeout))
      << term().dump();
  for (size_t i = 0; i < kMenu.size(); ++i) {
    EXPECT_EQ(term().row_text(static_cast<int>(i) + 1).substr(0, 80), padded(kMenu[i]));
  }
  term().resize(20, 60);
  ASSERT_TRUE(term().wait_for(
      // Too short: the rows up to the prompt's, which stands on the bottom row.
      [&] { return term().row_text(7).substr(0, 60) == padded(kMenu[10]).substr(0, 60); },
      kTimeout))
      << term().dump();
  term().resize(25, 80);
  term().send("1");
  ASSERT_TRUE(term().wait_for([&] { return rows_are(24, {kPrompt + "1"}); }, kTimeout))
      << term().dump();
  expect_screen([&] {
    Screen s = menu_screen();
    s.back() = kPrompt + "1";
    return s;
  }());
}

// A terminal that goes away ends the program; nothing hangs.
TEST_F(MenuE2E, AHangUpEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  term().signal(SIGHUP);
  EXPECT_EQ(term().wait_exit(kTimeout), std::optional<int>(128 + SIGHUP)) << term().dump();
  EXPECT_EQ(term().termios_now(), term().initial_termios());
}

}  // namespace
}  // namespace gd::e2e
