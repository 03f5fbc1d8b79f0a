// A machine that turns on the program: crafted terminfo entries planted in ~/.terminfo, a
// fatal signal, a terminal that takes no byte though poll says it has room, one that refuses
// raw mode after a stop, a file size limit under a team program. Each ends in a way the
// program documents, with the terminal's settings as they were found and no sanitizer report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

constexpr auto kTimeout = 5s;
constexpr std::string_view kIntroLast = "Press any key to start.";
constexpr std::string_view kPromptStart = "Select the team number";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The state letter of /proc/PID/stat: 'T' once the process is stopped.
char state_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// The harness looks again only when output comes or its time-out ends: a process that stops
// writes nothing, so it is looked at in short waits.
bool wait_until_stopped(TerminalHarness& term) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (state_of(term.pid()) != 'T') {
    if (std::chrono::steady_clock::now() > deadline) return false;
    term.wait_for([] { return false; }, 10ms);
  }
  return true;
}

// The last scroll region set in `log`: CSI digits ; digits r.
std::string last_scroll_region(const std::string& log) {
  std::string last;
  for (std::size_t at = log.find("\x1b["); at != std::string::npos;
       at = log.find("\x1b[", at + 2)) {
    const std::size_t end = log.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && log[end] == 'r') last = log.substr(at, end + 1 - at);
  }
  return last;
}

bool shows(const TerminalHarness& term, std::string_view text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class HostileE2E : public testing::Test {
 protected:
  void SetUp() override {
    menu_ = program_under_test();
    if (menu_.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
    const char* teams = std::getenv("GAMEDAYS_TEAMS_DIR");
    teams_dir_ =
        teams != nullptr && *teams != '\0' ? fs::path(teams) : fs::path(menu_).parent_path();
    std::string pattern = (fs::temp_directory_path() / "gamedays-hostile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(home() / ".terminfo");
  }
  void TearDown() override {
    if (dir_.empty()) return;
    // Sanitizer reports of every run.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().starts_with("san."))
        ADD_FAILURE() << read_file(entry.path());
    }
    fs::remove_all(dir_);
  }

  fs::path home() const { return dir_ / "home"; }
  std::string team_program() const { return (teams_dir_ / "ALE-BAL").string(); }

  // The program run through bash with `shell_line` before it (no core files, say); `extra`
  // entries before the defaults, and `preload` loaded into it.
  Options options(const std::string& program, const std::vector<std::string>& extra = {},
                  const std::string& preload = "",
                  const std::string& shell_line = "ulimit -c 0") const {
    Options options;
    options.env = extra;
    std::string asan = "ASAN_OPTIONS=log_path=" + (dir_ / "san").string();
    if (!preload.empty()) {
      options.env.push_back("LD_PRELOAD=" + preload);
      asan += ":verify_asan_link_order=0";
    }
    options.env.push_back(asan);
    options.env.push_back("UBSAN_OPTIONS=print_stacktrace=1:log_path=" + (dir_ / "san").string());
    options.env.push_back("HOME=" + home().string());
    options.env.push_back("GAMEDAYS_AUDIO_FILE=" + (dir_ / "tones.wav").string());
    const char* path = std::getenv("PATH");
    options.env.push_back("PATH=" + teams_dir_.string() + ":" + (path ? path : "/usr/bin:/bin"));
    // One entry a name: bash, which starts the program, keeps the last of two.
    for (const std::string& entry : plain_environment()) {
      const std::string name = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(options.env.begin(), options.env.end(),
                       [&](const std::string& own) { return own.starts_with(name); })) {
        options.env.push_back(entry);
      }
    }
    options.args = {"-c", shell_line + "; exec '" + program + "'"};
    return options;
  }

  // An xterm-like entry `name` with `crafted` among its capabilities, compiled into
  // ~/.terminfo as a user (or anyone who could write there) would.
  void plant_entry(const std::string& name, const std::string& crafted) const {
    const fs::path source = dir_ / "entry.src";
    std::ofstream(source) << name << "|crafted,\n\tam, cols#80, lines#25, bold=\\E[1m, "
                          << "clear=\\E[H\\E[2J, el=\\E[K, ind=\\n, sgr0=\\E[m, civis=\\E[?25l, "
                          << "cnorm=\\E[?25h, setab=\\E[4%p1%dm, setaf=\\E[3%p1%dm, "
                          << "csr=\\E[%i%p1%d;%p2%dr, " << crafted << ",\n";
    const std::string command =
        "tic -x -o '" + (home() / ".terminfo").string() + "' '" + source.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << crafted;
  }

  // The menu's prompt, or a team program's first page; false (a failure told) when it never
  // comes, and the case goes no further.
  static bool reach(TerminalHarness& term, bool team) {
    bool reached = false;
    if (team) {
      reached = term.wait_for([&] { return term.row_text(1).find("1991") != std::string::npos; },
                              kTimeout);
    } else {
      reached = term.wait_for_text(23, kIntroLast, kTimeout);
      if (reached) {
        term.send(" ");
        reached = term.wait_for_text(24, kPromptStart, kTimeout);
      }
    }
    EXPECT_TRUE(reached) << term.dump();
    return reached;
  }

  static void expect_found_settings(const TerminalHarness& term) {
    EXPECT_EQ(term.termios_now(), term.initial_termios()) << term.dump();
  }

  std::string menu_;
  fs::path teams_dir_;
  fs::path dir_;
};

// Entries whose sequences take a string by printf's flags (# and blank), and one that is a
// FIFO: the menu and the team programs run on the built-in sequences, and end as usual.
TEST_F(HostileE2E, CraftedTerminfoEntriesGetTheBuiltInSequences) {
  if (std::system("command -v tic >/dev/null") != 0) GTEST_SKIP() << "no tic to compile entries";
  struct Case {
    std::string name;
    std::string crafted;  // empty: a FIFO stands at the entry's name
  };
  const Case cases[] = {
      {"gd-hash-s", "cup=\\E[%i%p1%#s;%p2%dH"},
      {"gd-blank-s", "cup=\\E[%i%p1% s;%p2%dH"},
      {"gd-hash-ss", "cup=\\E[%i%p1%d;%p2%dH, Ss=\\E[%p1%#s q"},
      {"gd-fifo", ""},
  };
  for (const Case& c : cases) {
    if (c.crafted.empty()) {
      fs::create_directories(home() / ".terminfo" / "g");
      ASSERT_EQ(::mkfifo((home() / ".terminfo" / "g" / c.name).c_str(), 0600), 0);
    } else {
      ASSERT_NO_FATAL_FAILURE(plant_entry(c.name, c.crafted));
    }
    for (const bool team : {false, true}) {
      SCOPED_TRACE(c.name + (team ? ", a team program" : ", the menu"));
      TerminalHarness term("/bin/bash", options(team ? team_program() : menu_, {"TERM=" + c.name}));
      if (!reach(term, team)) continue;
      term.send(team ? "q" : "27\r");
      EXPECT_EQ(term.wait_exit(kTimeout), 0) << term.dump();
      expect_found_settings(term);
      EXPECT_TRUE(term.cursor().visible);
    }
  }
}

// A crash or an abort, here a signal sent to the menu and to a team program: the terminal's
// settings and modes go back, and the process ends by that very signal.
TEST_F(HostileE2E, AFatalSignalGivesTheTerminalBackAndEndsByTheSignal) {
  for (const int signo : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    for (const bool team : {false, true}) {
      SCOPED_TRACE(std::string(strsignal(signo)) + (team ? ", a team program" : ", the menu"));
      TerminalHarness term("/bin/bash", options(team ? team_program() : menu_));
      if (!reach(term, team)) continue;
      term.signal(signo);
      EXPECT_EQ(term.wait_exit(kTimeout), 128 + signo) << term.dump();
      expect_found_settings(term);
      EXPECT_TRUE(term.cursor().visible);
      // The frames' scroll region is the whole screen again, and the cursor has a line of its
      // own at the bottom.
      EXPECT_EQ(last_scroll_region(term.output()), "\x1b[1;25r");
      EXPECT_EQ(term.cursor().row, 25);
      EXPECT_EQ(term.cursor().col, 1);
    }
  }
}

// A terminal whose every write says EAGAIN while poll says it has room: the program ends as
// at a hang-up once it has taken nothing for a second, and at once on SIGTERM meanwhile.
TEST_F(HostileE2E, ATerminalThatTakesNothingEndsAsAHangUp) {
  const fs::path stuck = dir_ / "stuck";
  for (const bool team : {false, true}) {
    for (const bool terminated : {false, true}) {
      SCOPED_TRACE(std::string(team ? "a team program" : "the menu") +
                   (terminated ? ", then SIGTERM" : ""));
      fs::remove(stuck);
      TerminalHarness term(
          "/bin/bash", options(team ? team_program() : menu_,
                               {"GAMEDAYS_STUCK_WRITES=" + stuck.string()}, GAMEDAYS_STUCK_WRITES));
      if (!reach(term, team)) continue;
      std::ofstream(stuck) << "";
      // A key the program answers on the screen: its frame can't be written.
      term.send(team ? "j" : "1");
      const auto stuck_since = std::chrono::steady_clock::now();
      if (terminated) {
        EXPECT_FALSE(term.wait_exit(200ms).has_value());
        term.signal(SIGTERM);
        EXPECT_EQ(term.wait_exit(500ms), 128 + SIGTERM);
      } else {
        EXPECT_EQ(term.wait_exit(kTimeout), 128 + SIGHUP);
        EXPECT_GE(std::chrono::steady_clock::now() - stuck_since, 900ms);
      }
      fs::remove(stuck);
      expect_found_settings(term);
    }
  }
}

// A terminal that takes raw mode at the start and refuses it after a stop (SIGSTOP, which
// can't be caught, and the shell's settings put back; or SIGTSTP, the program's own stop):
// asked again at each wake-up for a second, then the program's "Internal error", in the
// settings found, whose return-to-system wait ends with Enter. A team program ends with its
// one line on standard error.
TEST_F(HostileE2E, ATerminalThatRefusesRawModeAfterAStopEndsInAnInternalError) {
  for (const bool team : {false, true}) {
    for (const int stop : {SIGSTOP, SIGTSTP}) {
      SCOPED_TRACE(std::string(team ? "a team program" : "the menu") + ", " + strsignal(stop));
      TerminalHarness term("/bin/bash",
                           options(team ? team_program() : menu_, {"GAMEDAYS_RAW_MODE_TAKEN=1"},
                                   GAMEDAYS_REFUSE_RAW_MODE));
      if (!reach(term, team)) continue;
      term.signal(stop);
      // The program stops itself on SIGTSTP only where a shell would continue it: here, in a
      // process group of its own that no shell watches, the stop is discarded.
      if (stop == SIGSTOP) {
        ASSERT_TRUE(wait_until_stopped(term));
      }
      term.set_initial_termios();
      term.signal(SIGCONT);
      if (team) {
        EXPECT_EQ(term.wait_exit(kTimeout), 1) << term.dump();
        EXPECT_TRUE(shows(term, "gamedays-team: the terminal's raw mode: Input/output error"))
            << term.dump();
      } else {
        EXPECT_TRUE(
            term.wait_for([&] { return shows(term, "Hit any key to return to system"); }, kTimeout))
            << term.dump();
        EXPECT_TRUE(shows(term, "Internal error in line No line number in module GAMEDAYS"))
            << term.dump();
        EXPECT_EQ(term.press_until_exit("\r"), 0) << term.dump();
      }
      expect_found_settings(term);
    }
  }
}

// A team program writing its schedule to a file past the file size limit tells why and ends
// with 1, as at a full disk.
TEST_F(HostileE2E, AFileSizeLimitUnderATeamProgramIsTheFullDisksMessage) {
  struct Case {
    std::string shell_line;
    std::string output;
    std::string message;
  };
  const Case cases[] = {
      {"ulimit -f 1", (dir_ / "schedule.txt").string(), "File too large"},
      {"true", "/dev/full", "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell_line + " > " + c.output);
    Options run = options(team_program(), {}, "", c.shell_line + "; exec > '" + c.output + "'");
    TerminalHarness term("/bin/bash", run);
    EXPECT_EQ(term.wait_exit(kTimeout), 1) << term.dump();
    EXPECT_TRUE(shows(term, "gamedays-team: cannot write the schedule: " + c.message))
        << term.dump();
    expect_found_settings(term);
  }
}

}  // namespace
}  // namespace gd::e2e
