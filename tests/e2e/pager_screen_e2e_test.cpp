// The team program as less and man are: on the alternate screen, with the wheel turning lines
// where the terminal offers alternate scroll, both undone at every ending; and plain text on
// a terminal without cursor addressing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kTimeout = 5s;

bool shows(const TerminalHarness& term, std::string_view text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Whether the last of `on` and `off` in `log` is `off` (or neither is there).
bool left_off(const std::string& log, std::string_view on, std::string_view off) {
  const std::size_t last_on = log.rfind(on);
  return last_on == std::string::npos ||
         (log.rfind(off) != std::string::npos && log.rfind(off) > last_on);
}

class PagerScreenE2E : public testing::Test {
 protected:
  void SetUp() override {
    const std::string menu = program_under_test();
    if (menu.empty()) GTEST_SKIP() << "no menu program";
    teams_dir_ = teams_folder(menu);
    team_ = (fs::path(teams_dir_) / "ALE-BAL").string();
    ASSERT_FALSE(files_.path().empty());
    dir_ = files_.path();
  }

  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    return environment_with_teams(teams_dir_, extra);
  }

  static void wait_for_team_page(TerminalHarness& term) {
    ASSERT_TRUE(
        term.wait_for([&] { return term.row_text(1).find("1991") != std::string::npos; }, kTimeout))
        << term.dump();
  }

  std::string teams_dir_;
  std::string team_;
  TemporaryFolder files_;
  fs::path dir_;
};

// Started from a shell, the pages cover the shell's screen and leave it as it was; the wheel
// turns lines (xterm's alternate scroll mode).
TEST_F(PagerScreenE2E, FromAShellTheShellsScreenIsBackAtTheEnd) {
  Options options;
  options.args = {"--norc", "--noprofile", "-i"};
  options.env = environment({"PS1=pager$ "});
  TerminalHarness term("/bin/bash", options);
  ASSERT_TRUE(term.wait_for([&] { return shows(term, "pager$"); }, kTimeout)) << term.dump();
  term.send("echo TEXT BEFORE THE PAGES\r");
  ASSERT_TRUE(term.wait_for_text(2, "TEXT BEFORE THE PAGES", kTimeout)) << term.dump();
  term.send("ALE-BAL\r");
  ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
  EXPECT_FALSE(shows(term, "TEXT BEFORE THE PAGES")) << term.dump();
  EXPECT_NE(term.output().find("\x1b[?1007h"), std::string::npos);
  // The wheel, as alternate scroll sends it with the cursor keys in application mode: a line
  // on per notch (the highlighted game moves, or the page scrolls).
  const auto picture = [&] {
    std::string all;
    for (int row = 1; row <= term.rows(); ++row) {
      all += term.row_text(row);
      all += static_cast<char>('0' + term.bg(row, 3));
    }
    return all;
  };
  const std::string before = picture();
  term.send("\x1bOB");
  EXPECT_TRUE(term.wait_for([&] { return picture() != before; }, kTimeout)) << term.dump();
  term.send("q");
  ASSERT_TRUE(term.wait_for(
      [&] { return shows(term, "TEXT BEFORE THE PAGES") && !shows(term, "1991"); }, kTimeout))
      << term.dump();
  EXPECT_TRUE(term.wait_for_text(2, "TEXT BEFORE THE PAGES", kTimeout)) << term.dump();
  EXPECT_TRUE(left_off(term.output(), "\x1b[?1049h", "\x1b[?1049l"));
  EXPECT_TRUE(left_off(term.output(), "\x1b[?1007h", "\x1b[?1007l"));
  term.send("exit\r");
  term.wait_exit(kTimeout);
}

// Every ending leaves the alternate screen and its scroll mode off, the terminal as found.
TEST_F(PagerScreenE2E, EveryEndingLeavesTheAlternateScreen) {
  struct Case {
    std::string name;
    std::function<void(TerminalHarness&)> end;
    int code;
  };
  const Case cases[] = {
      {"Esc", [](TerminalHarness& term) { term.send("\x1b"); }, 0},
      {"Q", [](TerminalHarness& term) { term.send("Q"); }, 0},
      {"Ctrl+C", [](TerminalHarness& term) { term.send("\x03"); }, 0},
      {"Break", [](TerminalHarness& term) { term.send("\x1c"); }, 0},
      {"SIGTERM", [](TerminalHarness& term) { term.signal(SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", [](TerminalHarness& term) { term.signal(SIGHUP); }, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.env = environment();
    TerminalHarness term(team_, options);
    ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
    EXPECT_NE(term.output().find("\x1b[?1049h"), std::string::npos);
    c.end(term);
    EXPECT_EQ(term.wait_exit(kTimeout), c.code);
    EXPECT_TRUE(left_off(term.output(), "\x1b[?1049h", "\x1b[?1049l"));
    EXPECT_TRUE(left_off(term.output(), "\x1b[?1007h", "\x1b[?1007l"));
    EXPECT_EQ(term.termios_now(), term.initial_termios());
    EXPECT_TRUE(term.cursor().visible);
    EXPECT_FALSE(shows(term, "1991")) << "the pages are still shown\n" << term.dump();
  }
}

// Started by the menu, the menu's screen waits below the pages, and the menu itself never
// switches to the alternate screen.
TEST_F(PagerScreenE2E, TheMenusScreenWaitsBelowAndTheMenuStaysOnTheMainScreen) {
  Options options;
  options.env = environment();
  TerminalHarness term(program_under_test(), options);
  ASSERT_TRUE(term.wait_for_text(23, "Press any key to start.", kTimeout)) << term.dump();
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
  EXPECT_EQ(term.output().find("\x1b[?1049h"), std::string::npos);
  term.send("1\r");
  ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
  term.clear_output_log();
  term.send("q");
  // The menu's picture is back at once, before the menu draws anything again.
  ASSERT_TRUE(term.wait_for([&] { return term.output().find("\x1b[?1049l") != std::string::npos; },
                            kTimeout));
  ASSERT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
  EXPECT_NE(term.row_text(2).find("G A M E    D A Y S"), std::string::npos) << term.dump();
  term.send("27\r");
  EXPECT_EQ(term.wait_exit(kTimeout), 0);
  EXPECT_EQ(term.output().find("\x1b[?1049h"), std::string::npos);
}

// TERM=dumb: the season as plain text, byte for byte what a pipe gets, and no key asked for.
TEST_F(PagerScreenE2E, WithoutCursorAddressingTheSeasonIsPlainText) {
  Options piped;
  piped.env = environment();
  piped.stdout_file = (dir_ / "piped.txt").string();
  TerminalHarness to_file(team_, piped);
  ASSERT_EQ(to_file.wait_exit(kTimeout), 0);
  std::ifstream in(piped.stdout_file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_GT(text.str().size(), 10000u);

  Options dumb;
  dumb.env = environment({"TERM=dumb"});
  TerminalHarness term(team_, dumb);
  ASSERT_EQ(term.wait_exit(kTimeout), 0);
  // The pty's own output processing makes each LF a CR LF; the program writes LF alone.
  std::string written = term.output();
  for (std::size_t at = written.find("\r\n"); at != std::string::npos;
       at = written.find("\r\n", at)) {
    written.erase(at, 1);
  }
  EXPECT_EQ(written, text.str());
  EXPECT_EQ(term.termios_now(), term.initial_termios());
}

}  // namespace
}  // namespace gd::e2e
