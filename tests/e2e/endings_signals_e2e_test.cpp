// Every ending on every kind of terminal: SIGTERM and SIGHUP to the menu while a team program
// runs, the failed hand-over's report, LF as Enter, the keypad's transmit mode, blanks outside
// the screen where the terminal lacks bce, the Pause key alone, and what a child leaves on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = 5s;
constexpr std::string_view kIntroLast = "Press any key to start.";
constexpr std::string_view kPromptStart = "Select the team number";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
constexpr std::string_view kKeypadTransmit = "\x1b[?1h\x1b=";
constexpr std::string_view kKeypadLocal = "\x1b[?1l\x1b>";

bool shows(const TerminalHarness& term, std::string_view text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The processes of the session `leader` heads, zombies apart (whoever reaps those).
std::vector<pid_t> session_members(pid_t leader) {
  std::vector<pid_t> members;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    std::istringstream fields(line.substr(after_name + 2));
    char state = 0;
    long parent = 0;
    long group = 0;
    long session = 0;
    fields >> state >> parent >> group >> session;
    if (session == leader && state != 'Z') members.push_back(std::stoi(name));
  }
  return members;
}

// The last of the sequences `candidates` in `log` (its index in `candidates`), -1 when none.
int last_of(const std::string& log, const std::vector<std::string>& candidates) {
  int found = -1;
  std::size_t where = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::size_t at = log.rfind(candidates[i]);
    if (at != std::string::npos && (found < 0 || at > where)) {
      found = static_cast<int>(i);
      where = at;
    }
  }
  return found;
}

// The parameters of the last CSI ... `final` in `log` whose parameters are digits and ';';
// none when there is none.
std::optional<std::string> last_csi(const std::string& log, char final) {
  std::optional<std::string> last;
  for (std::size_t at = log.find("\x1b["); at != std::string::npos;
       at = log.find("\x1b[", at + 2)) {
    const std::size_t end = log.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && log[end] == final) last = log.substr(at + 2, end - at - 2);
  }
  return last;
}

// What every ending leaves: the cursor shown in the terminal's own shape, the rendition and the
// scroll region reset, the keypad local.
void expect_terminal_as_found(const TerminalHarness& term) {
  EXPECT_EQ(term.termios_now(), term.initial_termios());
  EXPECT_TRUE(term.cursor().visible);
  const std::string& log = term.output();
  EXPECT_EQ(last_of(log, {"\x1b[?25h", "\x1b[?25l"}), 0) << "cursor hidden";
  EXPECT_EQ(last_of(log, {"\x1b[0 q", "\x1b[1 q", "\x1b[2 q", "\x1b[3 q", "\x1b[4 q"}), 0)
      << "cursor shape not reset";
  const std::optional<std::string> rendition = last_csi(log, 'm');
  EXPECT_TRUE(!rendition || *rendition == "" || *rendition == "0") << "rendition " << *rendition;
  const std::optional<std::string> region = last_csi(log, 'r');
  EXPECT_TRUE(!region || *region == "") << "scroll region " << *region;
  EXPECT_EQ(last_of(log, {std::string(kKeypadLocal), std::string(kKeypadTransmit)}), 0)
      << "keypad left in transmit mode";
}

fs::path write_script(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return path;
}

class EndingsSignalsE2E : public testing::Test {
 protected:
  void SetUp() override {
    menu_ = program_under_test();
    if (menu_.empty()) GTEST_SKIP() << "no menu program";
    teams_dir_ = teams_folder(menu_);
    ASSERT_FALSE(files_.path().empty());
    dir_ = files_.path();
  }

  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    return environment_with_teams(teams_dir_, extra);
  }

  static void reach_menu(TerminalHarness& term) {
    ASSERT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
    term.send(" ");
    ASSERT_TRUE(term.wait_for_text(24, kPromptStart, kTimeout)) << term.dump();
  }

  static void expect_menu_back(TerminalHarness& term) {
    ASSERT_TRUE(term.wait_for(
        [&] {
          return term.row_text(24).find(kPromptStart) != std::string::npos &&
                 term.row_text(1).find("1991") == std::string::npos;
        },
        kTimeout))
        << term.dump();
  }

  std::string menu_;
  std::string teams_dir_;
  TemporaryFolder files_;
  fs::path dir_;
};

// SIGTERM or SIGHUP to the menu alone while a team program runs, however the interpreter runs
// it: within a second nothing the menu started is left and the terminal is as found, the kitty
// flags included, also when the team program ignores the signal and has to be killed.
TEST_F(EndingsSignalsE2E, SignalsToTheMenuDuringATeamProgramEndEverythingItStarted) {
  const fs::path forking = write_script(dir_ / "forking", "\"$2\"\nexit $?");
  const fs::path stubborn = write_script(
      dir_ / "stubborn",
      "printf '\\033[>5u\\033[?25l\\033[5;10r\\033[4 q\\033[1;31;44m'\ntrap '' TERM HUP\n"
      "exec sleep 30");
  struct Case {
    std::string name;
    std::vector<std::string> env;
    bool team_page;  // the real team program shows its page
  };
  const Case cases[] = {
      {"/bin/sh -c, the system's interpreter", {}, true},
      {"an interpreter that forks the team program", {"COMSPEC=" + forking.string()}, true},
      {"a child that ignores the signal with its modes on",
       {"COMSPEC=" + stubborn.string()},
       false},
  };
  for (const Case& c : cases) {
    for (const int signo : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(c.name + ", " + strsignal(signo));
      Options options;
      options.env = environment(c.env);
      options.kitty_keyboard = true;
      TerminalHarness term(menu_, options);
      ASSERT_NO_FATAL_FAILURE(reach_menu(term));
      term.send("1\r");
      if (c.team_page) {
        ASSERT_TRUE(term.wait_for(
            [&] { return term.row_text(1).find("1991") != std::string::npos; }, kTimeout))
            << term.dump();
      } else {
        ASSERT_TRUE(term.wait_for([&] { return term.kitty_stack().size() == 2; }, kTimeout));
      }
      term.wait_exit(200ms);
      const pid_t menu = term.pid();
      ASSERT_GE(session_members(menu).size(), 2u) << "the team program does not run";
      const auto sent = Clock::now();
      ::kill(menu, signo);
      EXPECT_EQ(term.wait_exit(1s), 128 + signo);
      EXPECT_TRUE(term.wait_for(
          [&] { return session_members(menu).empty(); },
          std::chrono::duration_cast<std::chrono::milliseconds>(sent + 1s - Clock::now())))
          << session_members(menu).size() << " processes left";
      EXPECT_LT(Clock::now() - sent, 1s);
      expect_terminal_as_found(term);
      EXPECT_EQ(term.kitty_stack(), std::vector<int>{0});
    }
  }
}

// The interpreter can't be started: its report and the rows below it light grey on black, the
// cursor's shape the terminal's own at the end, and the main screen never switched away from.
TEST_F(EndingsSignalsE2E, TheFailedHandOverEndsAsEveryOther) {
  Options options;
  options.env = environment({"COMSPEC=" + (dir_ / "missing" / "COMMAND.COM").string()});
  TerminalHarness term(menu_, options);
  ASSERT_NO_FATAL_FAILURE(reach_menu(term));
  term.clear_output_log();
  term.send("1\r");
  ASSERT_TRUE(term.wait_for_text(25, kHitAnyKey, kTimeout)) << term.dump();
  int report_row = 0;
  for (int row = 1; row <= term.rows() && report_row == 0; ++row) {
    if (term.row_text(row).find("Illegal function call") != std::string::npos) report_row = row;
  }
  ASSERT_GT(report_row, 0) << term.dump();
  for (int row = report_row; row <= term.rows(); ++row) {
    for (int column = 1; column <= term.cols(); ++column) {
      ASSERT_EQ(std::make_pair(term.fg(row, column), term.bg(row, column)), std::make_pair(7, 0))
          << "row " << row << ", column " << column << "\n"
          << term.dump();
    }
  }
  EXPECT_EQ(term.press_until_exit(" "), 0);
  expect_terminal_as_found(term);
  EXPECT_EQ(term.output().find("\x1b[?1047l"), std::string::npos);
  EXPECT_EQ(term.output().find("\x1b[?1049l"), std::string::npos);
}

// LF is Enter: keypad Enter on alacritty and tmux, Ctrl+J elsewhere.
TEST_F(EndingsSignalsE2E, LineFeedIsEnter) {
  const fs::path args = dir_ / "args";
  const fs::path recorder =
      write_script(dir_ / "recorder", "echo \"$2\" > '" + args.string() + "'");
  Options options;
  options.env = environment({"COMSPEC=" + recorder.string()});
  TerminalHarness term(menu_, options);
  ASSERT_NO_FATAL_FAILURE(reach_menu(term));
  term.send("3.5");
  ASSERT_TRUE(term.wait_for_text(24, std::string(kPrompt) + "3.5", kTimeout)) << term.dump();
  term.send("\n");
  ASSERT_TRUE(term.wait_for(
      [&] { return term.row_text(24).find(std::string(kPrompt) + "3.5") == std::string::npos; },
      kTimeout))
      << "3.5 is still on the line\n"
      << term.dump();
  ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
  fs::remove(args);
  term.send("1\n");
  ASSERT_TRUE(term.wait_for([&] { return fs::exists(args) && fs::file_size(args) > 0; }, kTimeout));
  ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
  std::ifstream in(args);
  std::string team;
  std::getline(in, team);
  EXPECT_EQ(team, "ALE-BAL");
  term.send("27\n");
  EXPECT_EQ(term.wait_exit(kTimeout), 0);
  expect_terminal_as_found(term);
}

// The keypad's transmit mode is on while the menu runs and off at every ending and for a
// child; st sends Ins and Del as its entry says only then.
TEST_F(EndingsSignalsE2E, TheKeypadTransmitsWhileTheMenuRunsAndNotElsewhere) {
  const fs::path marker = write_script(dir_ / "marker", "printf 'CHILD RAN'");
  Options options;
  options.env = environment({"TERM=st-256color", "COMSPEC=" + marker.string()});
  TerminalHarness term(menu_, options);
  ASSERT_NO_FATAL_FAILURE(reach_menu(term));
  const auto transmits = [&] {
    return last_of(term.output(), {std::string(kKeypadTransmit), std::string(kKeypadLocal)}) == 0;
  };
  ASSERT_TRUE(transmits());
  // Ins switches to insert mode (a block cursor), Del erases under the cursor.
  term.send("123\x1b[1~\x1b[3~");
  ASSERT_TRUE(term.wait_for_text(24, std::string(kPrompt) + "23", kTimeout)) << term.dump();
  term.send("\x1b[2~");
  EXPECT_TRUE(term.wait_for([&] { return term.cursor().shape == 1; }, kTimeout));
  term.send("1");
  ASSERT_TRUE(term.wait_for_text(24, std::string(kPrompt) + "123", kTimeout)) << term.dump();
  term.send("\x1b[1~\x1b[3~\x1b[3~\x1b[3~");
  ASSERT_TRUE(term.wait_for([&] { return term.row_text(24) == padded(kPrompt); }, kTimeout))
      << term.dump();
  // The child finds the keypad local; the menu's transmit mode is on again after it.
  term.send("1\r");
  ASSERT_TRUE(term.wait_for([&] { return term.output().find("CHILD RAN") != std::string::npos; },
                            kTimeout));
  ASSERT_TRUE(
      term.wait_for([&] { return term.termios_now() != term.initial_termios(); }, kTimeout));
  ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
  term.wait_exit(100ms);
  const std::string& log = term.output();
  const std::size_t child = log.find("CHILD RAN");
  ASSERT_NE(child, std::string::npos);
  EXPECT_EQ(
      last_of(log.substr(0, child), {std::string(kKeypadLocal), std::string(kKeypadTransmit)}), 0);
  EXPECT_TRUE(transmits());
  term.send("27\r");
  EXPECT_EQ(term.wait_exit(kTimeout), 0);
  expect_terminal_as_found(term);
}

// GNU screen's entry lacks bce: on a terminal larger than the screen every cell, those outside
// it included, is light grey on black, also after the screen has changed.
TEST_F(EndingsSignalsE2E, WithoutBceEveryCellOfALargerTerminalIsLightGreyOnBlack) {
  Options options;
  options.env = environment({"TERM=screen"});
  options.rows = 30;
  options.cols = 100;
  TerminalHarness term(menu_, options);
  const auto all_grey_on_black = [&] {
    for (int row = 1; row <= term.rows(); ++row) {
      for (int column = 1; column <= term.cols(); ++column) {
        if (term.fg(row, column) != 7 || term.bg(row, column) != 0) return false;
      }
    }
    return true;
  };
  ASSERT_NO_FATAL_FAILURE(reach_menu(term));
  EXPECT_TRUE(term.wait_for(all_grey_on_black, kTimeout)) << term.dump();
  term.send("0\r");
  ASSERT_TRUE(term.wait_for([&] { return shows(term, "PRESS ANY KEY"); }, kTimeout)) << term.dump();
  EXPECT_TRUE(term.wait_for(all_grey_on_black, kTimeout)) << term.dump();
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text(24, kPromptStart, kTimeout)) << term.dump();
  EXPECT_TRUE(term.wait_for(all_grey_on_black, kTimeout)) << term.dump();
  term.send("27\r");
  EXPECT_EQ(term.wait_exit(kTimeout), 0);
}

// The Pause key alone (kitty's CSI 57362 u) holds the program; the next key ends the pause and
// is not typed.
TEST_F(EndingsSignalsE2E, ThePauseKeyAloneIsPause) {
  Options options;
  options.env = environment();
  TerminalHarness term(menu_, options);
  ASSERT_NO_FATAL_FAILURE(reach_menu(term));
  term.send("\x1b[57362u");
  term.wait_exit(100ms);
  term.send("1");
  term.wait_exit(100ms);
  term.send("2");
  ASSERT_TRUE(term.wait_for_text(24, std::string(kPrompt) + "2", kTimeout)) << term.dump();
  EXPECT_EQ(term.row_trimmed(24), std::string(kPrompt) + "2") << term.dump();
  term.send("\x1b[57362;1:3u");  // its release, under the kitty protocol, is no new pause
  term.send("7\r");
  EXPECT_EQ(term.wait_exit(kTimeout), 0);
}

// What a team program leaves on is reset after it, before the menu draws again, and the menu
// goes on working; kitty flags it left pushed are popped back to the stack the menu found.
TEST_F(EndingsSignalsE2E, AChildsLeftoversAreResetAfterIt) {
  struct Case {
    std::string name;
    std::string sequence;  // for printf
    std::vector<std::string> resets;
  };
  const std::string local(kKeypadLocal);
  const std::string transmit(kKeypadTransmit);
  const Case cases[] = {
      {"reverse video", "\\033[?5h", {"\x1b[?5l"}},
      {"autowrap off", "\\033[?7l", {"\x1b[?7h"}},
      {"cursor keys mode", "\\033[?1h", {local, transmit}},
      {"keypad mode", "\\033=", {local, transmit}},
      {"bracketed paste", "\\033[?2004h", {"\x1b[?2004l"}},
      {"modifyOtherKeys", "\\033[>4;2m", {"\x1b[>4m"}},
      {"kitty flags pushed 5, 1, 3", "\\033[>5u\\033[>1u\\033[>3u", {"\x1b[<u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path child =
        write_script(dir_ / "leftover", "printf '" + c.sequence + "LEFT BY THE CHILD'");
    Options options;
    options.env = environment({"COMSPEC=" + child.string()});
    options.kitty_keyboard = true;
    TerminalHarness term(menu_, options);
    ASSERT_NO_FATAL_FAILURE(reach_menu(term));
    term.send("1\r");
    ASSERT_TRUE(term.wait_for(
        [&] { return term.output().find("LEFT BY THE CHILD") != std::string::npos; }, kTimeout));
    ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
    ASSERT_TRUE(term.wait_for([&] { return term.cursor().row == 24; }, kTimeout)) << term.dump();
    const std::string& log = term.output();
    std::size_t at = log.find("LEFT BY THE CHILD");
    for (const std::string& reset : c.resets) {
      at = log.find(reset, at);
      ASSERT_NE(at, std::string::npos) << "not reset: " << reset.substr(1);
    }
    // The menu's flags on the stack the menu found, and the menu's screen working.
    EXPECT_EQ(term.kitty_stack(), (std::vector<int>{0, 27}));
    EXPECT_NE(term.row_text(2).find("G A M E    D A Y S"), std::string::npos) << term.dump();
    term.send("0\r");
    ASSERT_TRUE(term.wait_for([&] { return shows(term, "PRESS ANY KEY"); }, kTimeout))
        << term.dump();
    term.send(" ");
    ASSERT_TRUE(term.wait_for_text(24, kPromptStart, kTimeout)) << term.dump();
    term.send("27\r");
    EXPECT_EQ(term.wait_exit(kTimeout), 0);
    expect_terminal_as_found(term);
    EXPECT_EQ(term.kitty_stack(), std::vector<int>{0});
  }
}

}  // namespace
}  // namespace gd::e2e
