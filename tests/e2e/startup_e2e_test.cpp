// What is written before the first screen: it stands where the command line left the cursor,
// under the user's own text, which stays. The program is started by a shell that writes a
// line first, as a command line would have left it.
#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kAbove = "USER TEXT ABOVE";
constexpr std::string_view kClear = "\x1b[2J";

class StartupE2E : public testing::Test {
 protected:
  void SetUp() override {
    binary_ = program_under_test();
    if (binary_.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
  }

  // The shell writes a line and leaves the cursor at the start of the next; `limits` runs
  // before the program replaces the shell.
  void start(const std::vector<std::string>& extra, const std::string& limits = ":") {
    Options options;
    options.env = plain_environment(extra);
    options.args = {"-c", "printf '" + std::string(kAbove) + "\\r\\n'; " + limits + "; exec \"$0\"",
                    binary_};
    term_ = std::make_unique<TerminalHarness>("/bin/sh", options);
  }

  TerminalHarness& term() { return *term_; }

  std::string binary_;
  std::unique_ptr<TerminalHarness> term_;
};

TEST_F(StartupE2E, TheNo87TextReachesTheTerminalBeforeTheIntroClearsIt) {
  start({"NO87=NO COPROCESSOR TEXT"});
  ASSERT_TRUE(term().wait_for_text(23, "Press any key to start.", kTimeout)) << term().dump();
  const std::string& output = term().output();
  const auto text = output.find("NO COPROCESSOR TEXT\r\n");
  ASSERT_NE(text, std::string::npos) << output;
  // Nothing but the user's line and queries that show nothing came before it.
  EXPECT_EQ(output.rfind(kAbove, text), 0u);
  EXPECT_EQ(output.find(kClear), output.find(kClear, text)) << "a clear before the text";
  EXPECT_EQ(output.find("\x1b[H"), output.find("\x1b[H", text)) << "a home before the text";
  EXPECT_NE(output.find(kClear, text), std::string::npos) << "the intro never cleared";
  term().send("x");
  ASSERT_TRUE(term().wait_for_text(24, "Select the team number", kTimeout)) << term().dump();
  term().send("27\r");
  EXPECT_EQ(term().wait_exit(kTimeout), std::optional<int>(0));
}

// A stack too small for the menu: the report comes on the user's screen, after the user's
// line, and nothing is cleared or drawn, before it or after.
TEST_F(StartupE2E, TheOutOfStackSpaceReportStandsUnderTheUsersText) {
  start({"NO87=SEEN FIRST"}, "ulimit -s 128");
  ASSERT_TRUE(term().wait_for(
      [&] { return term().row_trimmed(7) == "Hit any key to return to system"; }, kTimeout))
      << term().dump();
  EXPECT_EQ(term().row_trimmed(1), kAbove);
  EXPECT_EQ(term().row_trimmed(2), "SEEN FIRST");
  EXPECT_EQ(term().row_trimmed(3), "");
  EXPECT_TRUE(term().row_trimmed(4).starts_with(
      "Out of stack space in line No line number in module GAMEDAYS at address "))
      << term().dump();
  EXPECT_EQ(term().row_trimmed(6), "");  // the report's line is 81 characters: it wrapped
  EXPECT_EQ(term().press_until_exit("k", kTimeout), std::optional<int>(0));
  EXPECT_EQ(term().row_trimmed(1), kAbove) << term().dump();
  // The last line end left the cursor under the wait's text; a key pressed again after the
  // terminal went back may have been echoed there.
  const std::string echoed = term().row_trimmed(8);
  EXPECT_EQ(echoed.find_first_not_of('k'), std::string::npos) << term().dump();
  const auto cursor = term().cursor();
  EXPECT_EQ(cursor.row, 8);
  EXPECT_EQ(cursor.col, 1 + static_cast<int>(echoed.size()));
  EXPECT_TRUE(cursor.visible);
  const std::string& output = term().output();
  for (std::string_view drawing :
       {kClear, std::string_view("\x1b[H"), std::string_view("\x1b[1;")}) {
    EXPECT_EQ(output.find(drawing), std::string::npos) << "drawn: " << output;
  }
  EXPECT_EQ(term().termios_now(), term().initial_termios());
}

}  // namespace
}  // namespace gd::e2e
