// Bad input thrown at the real programs: key storms of every byte, escape-sequence fragments,
// invalid UTF-8 and terminal replies that nobody asked for, resizes down to 1x1, signals at
// any point, odd environments and standard streams that fail. Every run must end with an
// exit code the program can give, the terminal as it was found and no sanitizer report.
//
// The fast cases run in CI with fixed seeds. DISABLED_LongSoak is the same machinery for as
// many runs as GAMEDAYS_SOAK_RUNS says (seed GAMEDAYS_SOAK_SEED), run by hand with
// --gtest_also_run_disabled_tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::string_view kIntroLast = "Press any key to start.";

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A team program's first page: its header on row 1.
void wait_for_team_page(TerminalHarness& term) {
  ASSERT_TRUE(
      term.wait_for([&] { return term.row_text(1).find("1991") != std::string::npos; }, kTimeout))
      << term.dump();
}

// Sized draws straight from the engine: std::uniform_int_distribution differs between
// standard libraries, and a seed must give the same run everywhere.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : engine_() % n; }
  bool one_in(std::uint32_t n) { return below(n) == 0; }
  char byte() { return static_cast<char>(below(256)); }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(static_cast<std::uint32_t>(items.size()))];
  }

 private:
  std::mt19937 engine_;
};

// Pieces a terminal, a confused one or a user pasting garbage might send.
// clang-format off
const std::vector<std::string> kFragments = {
    "\x1b", "\x1b[", "\x1bO", "\x1b[1;", "\x1b[1;5", "\x1b[?", "\x1b[>", "\x1b[<",
    "\x1b[A", "\x1b[1;5D", "\x1b[3~", "\x1b[2~", "\x1b[15;2~", "\x1bOP", "\x1b[[A", "\x1b[Z",
    "\x1b[97;5u", "\x1b[57399;5u", "\x1b[57360;5u", "\x1b[57361;5u", "\x1b[57362;5u",
    "\x1b[99;5:3u", "\x1b[13;1:2u", "\x1b[0;0u", "\x1b[;;;u", "\x1b[4294967296;5u",
    "\x1b[?1u", "\x1b[?31u", "\x1b[?99999999999u", "\x1b[?1;2c", "\x1b[?62;22c",
    "\x1b[24;1R", "\x1b[?24;80R", "\x1b[0;0R", "\x1b[99999;99999R", "\x1b[?-1;-1R",
    "\x1b[200~", "\x1b[201~", "\x1b[200~27\r\x1b[201~", "\x1b[I", "\x1b[O",
    "\x1b[<0;10;10M", "\x1b[M   ", "\x1b]0;title\x07", "\x1b]11;rgb:0/0/0\x1b\\",
    "\x1bP1$r0m\x1b\\", "\x1b_G\x1b\\", "\x1b[99999999999999999999~",
    "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30u",
    "\xc0\x80", "\xed\xa0\x80", "\xf5\x80\x80\x80", "\x80", "\xbf\xbf", "\xe2\x82", "\xf0\x9f",
    "\xff\xfe", "\xc3\xa9", "\xe2\x94\x80", "\xf0\x9f\x98\x80",
    "\r", "\t", "\x7f", "\x08", "\x03", std::string(1, '\0'), "\x1c", "\x1d", "\x1e", "\x14",
    "27", "26.5", "0", "1e38", "-", ".", "&", "%", "1d", "99999999999999999999999",
};
// clang-format on

// Without `breaks` the storm holds no Break key (Ctrl+C, the kitty lock keys), so that it
// reaches further than the first one. It never holds Ctrl+\\: once the program has given the
// terminal back on its way out, the line discipline would make that a SIGQUIT.
std::string storm(Dice& dice, std::size_t pieces, bool breaks) {
  std::string bytes;
  for (std::size_t i = 0; i < pieces; ++i) {
    std::string piece = dice.one_in(2) ? dice.pick(kFragments) : std::string(1, dice.byte());
    if (piece.find('\x1c') != std::string::npos) continue;
    if (!breaks &&
        (piece.find('\x03') != std::string::npos || piece.find(";5u") != std::string::npos)) {
      continue;
    }
    bytes += piece;
  }
  return bytes;
}

// A kitty keyboard push must be popped, a scroll region reset, by the time the program ends.
// (CSI > 4 m, xterm's modifyOtherKeys, is no push.)
void expect_protocols_undone(const std::string& log) {
  std::size_t last_push = std::string::npos;
  for (std::size_t at = log.find("\x1b[>"); at != std::string::npos;
       at = log.find("\x1b[>", at + 3)) {
    const std::size_t end = log.find_first_not_of("0123456789", at + 3);
    if (end != std::string::npos && end > at + 3 && log[end] == 'u') last_push = at;
  }
  if (last_push != std::string::npos) {
    EXPECT_NE(log.find("\x1b[<u", last_push), std::string::npos) << "kitty flags left pushed";
  }
  // The renderer's region is "CSI t ; b r"; its reset is the bare "CSI r".
  std::size_t last_region = std::string::npos;
  for (std::size_t at = log.find("\x1b["); at != std::string::npos;
       at = log.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < log.size() &&
           (std::isdigit(static_cast<unsigned char>(log[end])) || log[end] == ';'))
      ++end;
    if (end < log.size() && log[end] == 'r' && end > at + 2) last_region = at;
  }
  if (last_region != std::string::npos) {
    EXPECT_NE(log.find("\x1b[r", last_region), std::string::npos) << "scroll region left set";
  }
}

struct SoakFiles {
  fs::path dir;
  SoakFiles() {
    char pattern[] = "/tmp/gamedays-soak-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made != nullptr) dir = made;
  }
  ~SoakFiles() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Sanitizer reports of every process of the run, the team programs included.
  std::string reports() const {
    std::string text;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
      if (entry.path().filename().string().rfind("san.", 0) != 0) continue;
      std::ifstream in(entry.path());
      std::ostringstream whole;
      whole << in.rdbuf();
      text += whole.str();
    }
    return text;
  }
};

std::vector<std::string> sanitizer_environment(const SoakFiles& files) {
  const std::string log = (files.dir / "san").string();
  return {
      "ASAN_OPTIONS=log_path=" + log + ":detect_leaks=" +
          (env_or_empty("GAMEDAYS_SOAK_NO_LEAKS").empty() ? std::string("1") : std::string("0")),
      "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + log,
      "GAMEDAYS_PRINTER=" + (files.dir / "printer").string(),
      "GAMEDAYS_AUDIO_FILE=" + (files.dir / "tones.wav").string()};
}

// Presses Break and then a key until the program ends: Break ends the menu, a team program
// and a pause alike, and the key ends the return-to-system wait.
// A key goes only while the terminal is in raw mode. In the terminal's own mode a key would
// be the line discipline's (Ctrl+\\ is SIGQUIT there), and that mode is not only the end's:
// it is also the terminal's before the program has taken it, and while the menu hands it to
// a team program or takes it back. So the settings as found mean "wait and look again", and
// the keys go on once the terminal is taken again.
std::optional<int> end_run(TerminalHarness& term) {
  constexpr int kPresses = 24;
  const auto deadline = std::chrono::steady_clock::now() + kPresses * 250ms + kTimeout;
  int presses = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (presses < kPresses && term.termios_now() != term.initial_termios()) {
      term.send(presses % 2 == 0 ? "\x1c" : " ");
      ++presses;
      if (auto code = term.wait_exit(250ms)) return code;
    } else if (auto code = term.wait_exit(20ms)) {
      return code;
    }
  }
  return term.wait_exit(0ms);
}

class SoakE2E : public testing::Test {
 protected:
  void SetUp() override {
    menu_ = env_or_empty("GAMEDAYS_BINARY");
    if (menu_.empty() || access(menu_.c_str(), X_OK) != 0) GTEST_SKIP() << "no menu program";
    teams_dir_ = env_or_empty("GAMEDAYS_TEAMS_DIR");
    if (teams_dir_.empty()) teams_dir_ = fs::path(menu_).parent_path().string();
    ASSERT_FALSE(files_.dir.empty());
  }

  std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
    // The first entry of a name counts, so `extra` comes first and overrides the defaults.
    std::vector<std::string> env = extra;
    for (std::string& entry : plain_environment(sanitizer_environment(files_))) {
      if (entry.rfind("PATH=", 0) == 0) entry = "PATH=" + teams_dir_ + ":" + entry.substr(5);
      env.push_back(entry);
    }
    return env;
  }

  // What every run must end with.
  void expect_clean_end(TerminalHarness& term, std::optional<int> code,
                        const std::set<int>& allowed = {0, 128 + SIGHUP, 128 + SIGTERM}) {
    ASSERT_TRUE(code.has_value()) << "no end\n" << term.dump();
    EXPECT_TRUE(allowed.contains(*code)) << "exit code " << *code << "\n" << term.dump();
    EXPECT_EQ(term.termios_now(), term.initial_termios());
    EXPECT_TRUE(term.cursor().visible);
    expect_protocols_undone(term.output());
    EXPECT_EQ(files_.reports(), "");
  }

  // One run of the menu from a seed: a storm at one of its waits, with resizes and signals
  // in between, then the ending.
  void soak_menu_run(std::uint32_t seed, std::size_t pieces) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice dice(seed);
    std::vector<std::string> extra;
    if (dice.one_in(3)) {
      std::string no87 = "NO87=";
      for (std::uint32_t n = dice.below(dice.one_in(4) ? 20000 : 100); n > 0; --n) {
        const char c = dice.byte();
        no87 += c == 0 ? 'x' : c;
      }
      extra.push_back(no87);
    }
    if (dice.one_in(4)) {
      for (int i = 0; i < 2000; ++i)
        extra.push_back("SOAK" + std::to_string(i) + "=" + std::string(100, 'v'));
    }
    if (dice.one_in(4)) {
      extra.push_back(dice.pick(std::vector<std::string>{
          "COMSPEC=", "COMSPEC=/", "COMSPEC=/etc/passwd", "COMSPEC=/bin/sh -c", "COMSPEC=;true",
          "COMSPEC=/bin/true", "COMSPEC=" + std::string(5000, '/'), "SHELL=", "SHELL=/tmp"}));
    }
    Options options;
    options.env = environment(extra);
    if (dice.one_in(8)) options.stdout_file = "/dev/full";
    TerminalHarness term(menu_, options);
    ASSERT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout) ||
                term.wait_for([&] { return term.output().size() > 0; }, kTimeout))
        << term.dump();

    // Where the storm lands: the intro, the prompt, the wrong-entry tones, the Pause hold,
    // the Break ending's wait.
    const std::uint32_t place = dice.below(5);
    if (place >= 1) {
      term.send(" ");
      term.wait_for_text(24, "Select the team number", kTimeout);
    }
    if (place == 2) term.send("0\r");
    if (place == 3) term.send("\x1d");
    if (place == 4) term.send("\x1c");

    const bool breaks = dice.one_in(4);
    for (std::size_t burst = 0; burst < 8; ++burst) {
      std::string bytes = storm(dice, pieces / 8 + 1, breaks);
      if (breaks && dice.one_in(8))
        bytes.insert(dice.below(static_cast<std::uint32_t>(bytes.size() + 1)), "\x1c");
      if (const std::string trace = env_or_empty("GAMEDAYS_SOAK_TRACE"); !trace.empty()) {
        std::ofstream(trace, std::ios::app | std::ios::binary)
            << "\n--- burst " << burst << " extra " << extra.size() << "\n"
            << bytes;
      }
      term.send(bytes);
      switch (dice.below(8)) {
        case 0: term.resize(1, 1); break;
        case 1: term.resize(100, 300); break;
        case 2:
          term.resize(static_cast<int>(1 + dice.below(60)), static_cast<int>(1 + dice.below(200)));
          break;
        case 3: term.resize(25, 80); break;
        case 4: term.signal(SIGWINCH); break;
        case 5:
          if (breaks) term.signal(SIGINT);
          break;
        default: break;
      }
      if (dice.one_in(40)) term.signal(dice.one_in(2) ? SIGTERM : SIGHUP);
      term.wait_exit(std::chrono::milliseconds(dice.below(40)));
    }
    term.resize(25, 80);
    const auto code = end_run(term);
    if (!env_or_empty("GAMEDAYS_SOAK_VERBOSE").empty()) {
      std::fprintf(stderr, "seed %u place %u exit %d output %zu\n", seed, place, code.value_or(-1),
                   term.output().size());
    }
    expect_clean_end(term, code);
  }

  // One run of a team program from a seed: page keys mixed into the storm, resizes and
  // signals, then Esc or Break.
  void soak_team_run(std::uint32_t seed, std::size_t pieces) {
    SCOPED_TRACE("team seed " + std::to_string(seed));
    Dice dice(seed);
    const std::vector<std::string> names = {"ALE-BAL", "ALW-TEX", "NLE-MON", "NLW-SF"};
    Options options;
    options.env = environment();
    TerminalHarness term((fs::path(teams_dir_) / dice.pick(names)).string(), options);
    ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
    const bool breaks = dice.one_in(4);
    const std::vector<std::string> page_keys = {"\x1b[6~", "\x1b[5~", " ",
                                                "\r",      "\x1b[H",  "\x1b[F"};
    for (std::size_t burst = 0; burst < 8; ++burst) {
      std::string bytes = storm(dice, pieces / 8 + 1, breaks);
      // Esc and Q end the program; without them the storm goes on turning pages.
      if (!breaks) std::erase_if(bytes, [](char c) { return c == 'q' || c == 'Q' || c == '\x1b'; });
      for (int i = 0; i < 4; ++i) bytes += dice.pick(page_keys);
      term.send(bytes);
      switch (dice.below(6)) {
        case 0: term.resize(1, 1); break;
        case 1: term.resize(100, 300); break;
        case 2:
          term.resize(static_cast<int>(1 + dice.below(60)), static_cast<int>(1 + dice.below(200)));
          break;
        case 3: term.signal(SIGWINCH); break;
        default: break;
      }
      if (dice.one_in(30)) term.signal(dice.one_in(2) ? SIGTERM : SIGHUP);
      term.wait_exit(std::chrono::milliseconds(dice.below(30)));
    }
    term.resize(25, 80);
    std::optional<int> code = term.wait_exit(0ms);
    for (int attempt = 0; attempt < 8 && !code; ++attempt) {
      term.send(attempt % 2 == 0 ? "\x1b" : "\x1c");
      code = term.wait_exit(250ms);
    }
    if (!env_or_empty("GAMEDAYS_SOAK_VERBOSE").empty()) {
      std::fprintf(stderr, "team seed %u exit %d output %zu\n", seed, code.value_or(-1),
                   term.output().size());
    }
    expect_clean_end(term, code);
  }

  std::string menu_;
  std::string teams_dir_;
  SoakFiles files_;
};

TEST_F(SoakE2E, KeyStormsAtEveryWaitEndCleanly) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) soak_menu_run(seed, 400);
}

TEST_F(SoakE2E, KeyStormsAtATeamProgramEndCleanly) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) soak_team_run(seed, 400);
}

TEST_F(SoakE2E, AnySizeAtStartEndsCleanly) {
  struct Case {
    int rows;
    int cols;
  };
  const Case cases[] = {{1, 1}, {2, 3}, {43, 80}, {100, 300}, {5, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    Options options;
    options.env = environment();
    options.rows = c.rows;
    options.cols = c.cols;
    TerminalHarness term(menu_, options);
    // Rows past the bottom are not shown: where the intro's and the menu's last rows are
    // hidden, the frame that hides the cursor is all there is to wait for.
    const bool tall = c.rows >= 25 && c.cols >= 80;
    ASSERT_TRUE(tall ? term.wait_for_text(23, kIntroLast, kTimeout)
                     : term.wait_for([&] { return !term.cursor().visible; }, kTimeout))
        << term.dump();
    term.send(" ");
    if (tall) {
      ASSERT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
    }
    term.send("26.5\r27\r");
    const auto code = term.wait_exit(kTimeout);
    if (!env_or_empty("GAMEDAYS_SOAK_VERBOSE").empty()) {
      std::fprintf(stderr, "size %dx%d exit %d output %zu\n%s\n", c.rows, c.cols, code.value_or(-1),
                   term.output().size(), term.dump().substr(0, 2000).c_str());
    }
    expect_clean_end(term, code, {0});
  }
}

TEST_F(SoakE2E, RedirectedStreamsOfAnyBytesEndCleanly) {
  Dice dice(91);
  const fs::path noise = files_.dir / "noise.bin";
  {
    std::ofstream out(noise, std::ios::binary);
    for (int i = 0; i < 20000; ++i) out.put(dice.byte());
  }
  // An interpreter that takes its time before it runs the team program: the keys and the
  // ending then find the terminal in its own mode, handed over, for a second at a time.
  const fs::path slow = files_.dir / "slow-interpreter";
  std::ofstream(slow) << "#!/bin/sh\nsleep 1\nexec \"$2\"\n";
  fs::permissions(slow, fs::perms::owner_all);
  struct Case {
    std::string name;
    std::string stdin_file;
    std::string stdout_file;
    std::string shell_line;  // run through bash when set: a closed pipe needs a shell
    std::vector<std::string> env;
  };
  const std::string menu = menu_;
  const std::string closed_end = "true; exit ${PIPESTATUS[0]}";
  // clang-format off
  const Case cases[] = {
      {"noise in", noise.string(), "", "", {}},
      {"noise in, full out", noise.string(), "/dev/full", "", {}},
      {"empty in", "/dev/null", "", "", {}},
      {"full out", "", "/dev/full", "", {}},
      {"full out, slow hand-over", "", "/dev/full", "", {"COMSPEC=" + slow.string()}},
      {"closed pipe in", "", "", "true | " + menu_, {}},
      {"closed pipe out", "", "", "'" + menu + "' < '" + noise.string() + "' | " + closed_end, {}},
      {"closed pipe out, keys", "", "", "'" + menu + "' | " + closed_end, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.env = environment(c.env);
    options.stdin_file = c.stdin_file;
    options.stdout_file = c.stdout_file;
    std::string program = menu_;
    if (!c.shell_line.empty()) {
      program = "/bin/bash";
      options.args = {"-c", c.shell_line};
    }
    TerminalHarness term(program, options);
    // Keys too, for the runs that read the keyboard; a run reading a file may be over.
    term.wait_exit(100ms);
    term.send(" 5\r");
    term.wait_exit(100ms);
    term.send("\x1b"
              "27\r");
    expect_clean_end(term, end_run(term));
  }
}

TEST_F(SoakE2E, APrinterThatFailsEndsWithTheDeviceErrorReport) {
  const fs::path fifo = files_.dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string printers[] = {"/dev/full", "/nonexistent/printer", files_.dir.string(),
                                  fifo.string()};
  for (const std::string& printer : printers) {
    SCOPED_TRACE(printer);
    Options options;
    options.env = environment({"GAMEDAYS_PRINTER=" + printer});
    TerminalHarness term(menu_, options);
    ASSERT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
    // Ctrl+PrtSc switches the echo on and is also the intro's key: the menu's first
    // character goes to the printer, and the report stands where the cursor was.
    term.send("\x1e");
    auto shown = [&](std::string_view text) {
      for (int row = 1; row <= term.rows(); ++row) {
        if (term.row_text(row).find(text) != std::string::npos) return true;
      }
      return false;
    };
    ASSERT_TRUE(term.wait_for([&] { return shown("Hit any key to return to system"); }, kTimeout))
        << term.dump();
    EXPECT_TRUE(shown(" in module GAMEDAYS at address ")) << term.dump();
    expect_clean_end(term, term.press_until_exit(" "), {0});
  }
}

bool shows(const TerminalHarness& term, std::string_view text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool have(const char* program) { return access(program, X_OK) == 0; }

// The intro, the menu, one wrong entry, which must show within 3 s, then 27.
std::optional<int> wrong_entry_then_end(TerminalHarness& term) {
  EXPECT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
  term.send(" ");
  EXPECT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
  term.send("0\r");
  EXPECT_TRUE(term.wait_for([&] { return shows(term, "PRESS ANY KEY"); }, 3s)) << term.dump();
  term.send(" ");
  EXPECT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
  term.send("27\r");
  return term.wait_exit(kTimeout);
}

// The print echo switched on at the intro ends the program with the report `text`.
std::function<std::optional<int>(TerminalHarness&)> print_echo_reports(const std::string& text) {
  return [text](TerminalHarness& term) {
    EXPECT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
    term.send("\x1e");
    EXPECT_TRUE(
        term.wait_for([&] { return shows(term, "Hit any key to return to system"); }, kTimeout))
        << term.dump();
    EXPECT_TRUE(shows(term, text + " in line No line number in module GAMEDAYS")) << term.dump();
    return term.press_until_exit(" ");
  };
}

// The machine refuses the program's set-up: it ends at once, with no screen and no key
// waited for, in the report `text`.
std::function<std::optional<int>(TerminalHarness&)> set_up_reports(const std::string& text) {
  return [text](TerminalHarness& term) {
    const std::optional<int> code = term.wait_exit(kTimeout);
    EXPECT_TRUE(shows(term, text)) << term.dump();
    EXPECT_FALSE(shows(term, kIntroLast)) << term.dump();
    return code;
  };
}

// The program's own terminal (its standard input), opened beside the harness.
int open_terminal_of(pid_t pid) {
  const fs::path tty = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0");
  return ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// Attacks of a hostile machine: no threads, file size limits, FIFOs and links where files
// are expected, outputs that stop reading, a terminal revoked under a team program. Each
// ends with an exit code the program can give, the terminal's settings as found, and no
// file written but the ones named.
TEST_F(SoakE2E, AHostileMachineNeverWedgesTheProgramNorWritesTheWrongFile) {
  const fs::path dir = files_.dir;
  const std::string victim_text = "nobody writes here\n";
  const fs::path victim = dir / "victim";
  struct Attack {
    std::string name;
    std::vector<std::string> env;    // in place of the defaults of these names
    std::vector<std::string> unset;  // names left out of the defaults
    std::string shell;               // run through bash -c when set; {menu} is the program
    bool needs_root = false;
    std::function<std::optional<int>(TerminalHarness&)> act;
    std::set<int> codes = {0};
    bool terminal_shown_back = true;  // false where the give-back's writes had to be dropped
    bool settings_back = true;        // false where the terminal was taken from the program
  };
  const std::string nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  const std::string no_leak_check =
      "ASAN_OPTIONS=detect_leaks=0:log_path=" + (dir / "san").string();
  int printer_reader = -1;
  // clang-format off
  const Attack attacks[] = {
      {"four descriptors: no wake-up pipe after the terminal", {no_leak_check}, {},
       "ulimit -n 4; exec {menu}", false, set_up_reports("Out of memory")},
      {"five descriptors: one short of the wake-up pipe", {no_leak_check}, {}, "ulimit -n 5; exec {menu}",
       false, set_up_reports("Out of memory")},
      {"a terminal that refuses raw mode",
       {"LD_PRELOAD=" GAMEDAYS_REFUSE_RAW_MODE,
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:log_path=" + (dir / "san").string()},
       {}, "", false,
       set_up_reports("Internal error in line No line number in module GAMEDAYS at address")},
      {"no thread to be had, tones on the silent clock", {no_leak_check}, {"GAMEDAYS_AUDIO_FILE"},
       nobody + "bash -c 'ulimit -u 1; exec {menu}'", true, wrong_entry_then_end},
      {"no thread to be had, with a WAV capture", {no_leak_check}, {},
       nobody + "bash -c 'ulimit -u 1; exec {menu}'", true, wrong_entry_then_end},
      {"no process to be had for a team program", {no_leak_check, "COMSPEC=/bin/true"}, {"GAMEDAYS_AUDIO_FILE"},
       nobody + "bash -c 'ulimit -u 1; exec {menu}'", true,
       [](TerminalHarness& term) -> std::optional<int> {
         EXPECT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
         term.send(" ");
         EXPECT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
         term.send("1\r");
         EXPECT_TRUE(term.wait_for([&] { return shows(term, "Hit any key to return to system"); }, kTimeout))
             << term.dump();
         EXPECT_TRUE(shows(term, "Out of memory in line")) << term.dump();
         return term.press_until_exit(" ");
       }},
      {"a file size limit hit by the print echo", {}, {}, "ulimit -f 0; exec {menu}", false,
       print_echo_reports("Device I/O error")},
      {"a file size limit hit by the WAV capture", {}, {}, "ulimit -f 8; exec {menu}", false,
       wrong_entry_then_end},
      {"a FIFO with no reader as the WAV file", {"GAMEDAYS_AUDIO_FILE=" + (dir / "wav.fifo").string()}, {}, "",
       false, wrong_entry_then_end},
      {"/dev/full as the WAV file", {"GAMEDAYS_AUDIO_FILE=/dev/full"}, {}, "", false, wrong_entry_then_end},
      {"a link planted as the WAV file", {"GAMEDAYS_AUDIO_FILE=" + (dir / "link.wav").string()}, {}, "", false,
       wrong_entry_then_end},
      {"a link planted as GAMEDAYS.PRN", {}, {"GAMEDAYS_PRINTER"}, "cd '" + dir.string() + "' && exec {menu}",
       false, print_echo_reports("Permission denied")},
      {"a FIFO with no reader as the printer", {"GAMEDAYS_PRINTER=" + (dir / "wav.fifo").string()}, {}, "",
       false, print_echo_reports("Device unavailable")},
      {"a terminal that stops reading, then SIGTERM", {}, {}, "", false,
       [](TerminalHarness& term) -> std::optional<int> {
         EXPECT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
         const int tty = open_terminal_of(term.pid());
         EXPECT_GE(tty, 0);
         ::tcflow(tty, TCOOFF);
         term.send(" 0\r 0\r 0\r");
         term.wait_exit(300ms);
         term.signal(SIGTERM);
         const auto code = term.wait_exit(1s);
         ::tcflow(tty, TCOON);
         ::close(tty);
         return code;
       },
       {128 + SIGTERM}, false},
      {"a printer FIFO whose reader stops reading, then SIGTERM",
       {"GAMEDAYS_PRINTER=" + (dir / "printer.fifo").string(), "COMSPEC=/bin/true"}, {}, "", false,
       [&](TerminalHarness& term) -> std::optional<int> {
         EXPECT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
         term.send("\x1e");
         for (int i = 0; i < 4; ++i) term.send("1\r");
         term.wait_exit(500ms);
         term.signal(SIGTERM);
         const auto code = term.wait_exit(1s);
         ::close(printer_reader);
         return code;
       },
       {128 + SIGTERM}},
      {"the terminal revoked while a team program runs",
       {"COMSPEC=" + (dir / "revoke.sh").string()}, {},
       "trap '' HUP; {menu}; exit $?", true,
       [](TerminalHarness& term) -> std::optional<int> {
         EXPECT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
         term.send(" ");
         EXPECT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
         term.send("1\r");
         return term.wait_exit(kTimeout);
       },
       {128 + SIGHUP}, false, false},
  };
  // clang-format on
  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.name);
    if (attack.needs_root &&
        (geteuid() != 0 || !have("/usr/bin/setpriv") || !have("/usr/bin/python3"))) {
      continue;
    }
    // What each attack finds: a file no one may write, links to it, FIFOs without readers.
    fs::remove_all(dir / "victim");
    std::ofstream(victim) << victim_text;
    for (const char* name : {"link.wav", "GAMEDAYS.PRN", "wav.fifo", "printer.fifo", "revoke.sh"}) {
      fs::remove(dir / name);
    }
    fs::create_symlink(victim, dir / "link.wav");
    fs::create_symlink(victim, dir / "GAMEDAYS.PRN");
    ASSERT_EQ(::mkfifo((dir / "wav.fifo").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo((dir / "printer.fifo").c_str(), 0666), 0);
    std::ofstream(dir / "revoke.sh")
        << "#!/bin/sh\nexec /usr/bin/python3 -c 'import ctypes; ctypes.CDLL(None).vhangup()'\n";
    fs::permissions(dir / "revoke.sh",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir, fs::perms::all);  // the runs as nobody write their capture here
    printer_reader = ::open((dir / "printer.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(printer_reader, 0);
    ::fcntl(printer_reader, F_SETPIPE_SZ, 4096);

    // The attack's own entries stand in for the defaults of their names.
    Options options;
    options.env = attack.env;
    std::vector<std::string> replaced = attack.unset;
    for (const std::string& entry : attack.env)
      replaced.push_back(entry.substr(0, entry.find('=')));
    for (const std::string& entry : environment()) {
      const std::string name = entry.substr(0, entry.find('='));
      if (std::find(replaced.begin(), replaced.end(), name) == replaced.end())
        options.env.push_back(entry);
    }
    std::string program = menu_;
    if (!attack.shell.empty()) {
      std::string line = attack.shell;
      // A build tree may stand where nobody can reach it (a clone in a private temporary
      // folder): the runs as nobody start a copy in the attack's own folder.
      std::string menu = menu_;
      if (line.starts_with(nobody)) {
        menu = (dir / "gamedays").string();
        fs::copy_file(menu_, menu, fs::copy_options::overwrite_existing);
        fs::permissions(menu, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
      }
      line.replace(line.find("{menu}"), 6, "'" + menu + "'");
      program = "/bin/bash";
      options.args = {"-c", line};
    }
    const std::string log_before = files_.reports();
    TerminalHarness term(program, options);
    const std::optional<int> code = attack.act(term);
    if (printer_reader >= 0) ::close(printer_reader);
    printer_reader = -1;
    ASSERT_TRUE(code.has_value()) << "no end\n" << term.dump();
    EXPECT_TRUE(attack.codes.contains(*code)) << "exit code " << *code << "\n" << term.dump();
    if (attack.settings_back) {
      EXPECT_EQ(term.termios_now(), term.initial_termios());
    }
    if (attack.terminal_shown_back) {
      EXPECT_TRUE(term.cursor().visible);
      expect_protocols_undone(term.output());
    }
    EXPECT_EQ(files_.reports(), log_before);
    std::ifstream in(victim);
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, victim_text);
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_TRUE(fs::is_symlink(dir / "GAMEDAYS.PRN"));
    EXPECT_TRUE(fs::is_fifo(dir / "wav.fifo"));
  }
}

// A script that stands for the command interpreter.
fs::path write_script(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return path;
}

// The intro, then the menu's prompt.
void reach_menu(TerminalHarness& term) {
  ASSERT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
}

// The menu comes back after a team program: its prompt below a cleared screen.
void expect_menu_back(TerminalHarness& term) {
  ASSERT_TRUE(term.wait_for(
      [&] {
        return term.row_text(24).find("Select the team number") != std::string::npos &&
               term.row_text(1).find("1991") == std::string::npos;
      },
      kTimeout))
      << term.dump();
}

// Descriptors 0, 1 and 2 closed in every combination: nothing the program opens may land on
// one (the self-pipe on 1 had every write wait for its own reads), and a closed stream is no
// redirection: the screen and the keys are the terminal's.
TEST_F(SoakE2E, ClosedStandardDescriptorsLeaveTheScreenAndKeysWorking) {
  for (const bool team : {false, true}) {
    for (int closed = 1; closed < 8; ++closed) {
      std::string redirections;
      if (closed & 1) redirections += " <&-";
      if (closed & 2) redirections += " >&-";
      if (closed & 4) redirections += " 2>&-";
      SCOPED_TRACE(std::string(team ? "ALE-BAL" : "gamedays") + redirections);
      const std::string program = team ? (fs::path(teams_dir_) / "ALE-BAL").string() : menu_;
      Options options;
      options.env = environment();
      // Not exec'd: the shell keeps the terminal open, as an interactive one does, while the
      // program has none of it open until it opens the terminal itself.
      std::string line = "'" + program + "'";
      line.append(redirections).append("; exit $?");
      options.args = {"-c", line};
      TerminalHarness term("/bin/bash", options);
      if (team) {
        ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
        term.send("q");
      } else {
        ASSERT_NO_FATAL_FAILURE(reach_menu(term));
        term.send("27\r");
      }
      expect_clean_end(term, term.wait_exit(kTimeout), {0});
    }
  }
}

// Answers of a terminal at the end of a slow link: none may be left on their way to the
// shell. The shell that started the program looks at what came in for 3 s after it ended.
TEST_F(SoakE2E, ASlowTerminalsAnswersNeverReachTheShell) {
  const std::string after =
      "; code=$?; sleep 3; stty -icanon min 0 time 0; left=$(dd bs=4096 count=1 2>/dev/null | od "
      "-An -c);"
      " stty \"$saved\"; [ -z \"$left\" ] || { echo \"left: $left\" >&2; exit 99; }; exit $code";
  for (const auto delay : {500ms, 1200ms, 2000ms}) {
    for (const bool round_trip : {false, true}) {
      SCOPED_TRACE(std::to_string(delay.count()) + " ms" +
                   (round_trip ? ", a team program" : ", quit at once"));
      Options options;
      options.env = environment();
      options.answer_delay = delay;
      options.args = {"-c", "saved=$(stty -g); '" + menu_ + "'" + after};
      TerminalHarness term("/bin/bash", options);
      ASSERT_NO_FATAL_FAILURE(reach_menu(term));
      if (round_trip) {
        term.send("1\r");
        ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
        term.send("q");
        ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
      }
      term.send("27\r");
      expect_clean_end(term, term.wait_exit(15s), {0});
    }
  }
}

// Stopped by a signal it cannot catch, then continued by the shell, which gave the terminal
// its own settings meanwhile: the program takes it back, and keys need no Enter again. A
// team program that stops itself is continued, as a shell without job control would.
TEST_F(SoakE2E, StopsOfEveryKindEndInTheProgramTakingTheTerminalBack) {
  const fs::path stopper = write_script(files_.dir / "stopper", "kill -STOP $$\nexec \"$2\"");
  struct Case {
    std::string name;
    int signo;  // 0: the child stops itself
    bool team;
  };
  // clang-format off
  const Case cases[] = {
      {"SIGSTOP at the menu", SIGSTOP, false},   {"SIGTTIN at the menu", SIGTTIN, false},
      {"SIGSTOP on a team page", SIGSTOP, true}, {"SIGTTIN on a team page", SIGTTIN, true},
      {"a team program that stops itself", 0, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.env = environment(c.signo == 0 ? std::vector<std::string>{"COMSPEC=" + stopper.string()}
                                           : std::vector<std::string>{});
    TerminalHarness term(c.team ? (fs::path(teams_dir_) / "ALE-BAL").string() : menu_, options);
    if (c.team) {
      ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
    } else {
      ASSERT_NO_FATAL_FAILURE(reach_menu(term));
    }
    if (c.signo != 0) {
      const std::string raw = term.termios_now();
      term.signal(c.signo);
      term.wait_exit(100ms);
      term.set_initial_termios();
      term.signal(SIGCONT);
      EXPECT_TRUE(term.wait_for([&] { return term.termios_now() == raw; }, kTimeout))
          << "still in line mode";
    } else {
      term.send("1\r");
      ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
      term.send("q");
      ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
    }
    term.send(c.team ? "q" : "27\r");
    expect_clean_end(term, term.wait_exit(kTimeout), {0});
  }
}

// SIGTERM or SIGHUP sent to the menu alone while its child runs: passed on, and the menu ends
// at once with the signal's code, the terminal as found.
TEST_F(SoakE2E, SignalsToTheMenuAloneEndItWhileAChildRuns) {
  const fs::path sleeper = write_script(files_.dir / "sleeper", "exec sleep 1000");
  for (const int signo : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    Options options;
    options.env = environment({"COMSPEC=" + sleeper.string()});
    TerminalHarness term(menu_, options);
    ASSERT_NO_FATAL_FAILURE(reach_menu(term));
    term.send("1\r");
    // The menu gave the terminal back for its child: its settings are as found.
    ASSERT_TRUE(
        term.wait_for([&] { return term.termios_now() == term.initial_termios(); }, kTimeout));
    term.wait_exit(200ms);
    term.signal(signo);
    expect_clean_end(term, term.wait_exit(1s), {128 + signo});
  }
}

// Objects planted as the default printer file are refused as a link is, with no hang.
TEST_F(SoakE2E, PlantedPrinterObjectsAreRefusedLikeLinks) {
  const fs::path dir = files_.dir / "planted";
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> plant;
    bool needs_root;
  };
  int holder = -1;
  const Case cases[] = {
      {"a FIFO with a holder that never reads",
       [&](const fs::path& at) {
         ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
         holder = ::open(at.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
         ASSERT_GE(holder, 0);
       },
       false},
      {"a file of another user",
       [](const fs::path& at) {
         std::ofstream(at) << "";
         ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
         fs::permissions(at, fs::perms::all);
       },
       true},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false},
      // A regular file of the user's own, but another name for it: what the echo wrote would
      // land in a file the user never named.
      {"a hard link to a file of one's own",
       [](const fs::path& at) {
         const fs::path other = at.parent_path() / "other.txt";
         std::ofstream(other) << "";
         ASSERT_EQ(::link(other.c_str(), at.c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && geteuid() != 0) continue;
    fs::remove_all(dir);
    fs::create_directory(dir);
    ASSERT_NO_FATAL_FAILURE(c.plant(dir / "GAMEDAYS.PRN"));
    Options options;
    for (const std::string& entry : environment()) {
      if (!entry.starts_with("GAMEDAYS_PRINTER=")) options.env.push_back(entry);
    }
    options.args = {"-c", "cd '" + dir.string() + "' && exec '" + menu_ + "'"};
    TerminalHarness term("/bin/bash", options);
    const std::optional<int> code = print_echo_reports("Permission denied")(term);
    if (holder >= 0) ::close(holder);
    holder = -1;
    expect_clean_end(term, code, {0});
    EXPECT_EQ(fs::is_regular_file(dir / "GAMEDAYS.PRN") ? fs::file_size(dir / "GAMEDAYS.PRN") : 0u,
              0u);
  }
}

// terminfo entries whose sequences take strings (from ~/.terminfo, TERMINFO or
// TERMINFO_DIRS) get the built-in table; terminals of absurd sizes keep the program's work
// bounded, and its keys and signals seen.
TEST_F(SoakE2E, HostileTerminfoAndSizesNeitherCrashNorHold) {
  if (!have("/usr/bin/tic")) GTEST_SKIP() << "no tic to compile the entries";
  const fs::path terminfo = files_.dir / "terminfo";
  const std::string base =
      "am, cols#80, lines#25, bold=\\E[1m, clear=\\E[H\\E[2J, el=\\E[K, ind=\\n, sgr0=\\E[m,"
      " civis=\\E[?25l, cnorm=\\E[?25h, setab=\\E[4%p1%dm, ";
  // clang-format off
  const std::pair<const char*, std::string> entries[] = {
      {"gd-s-cup", "cup=\\E[%i%p1%s;%p2%sH, csr=\\E[%i%p1%d;%p2%dr, setaf=\\E[3%p1%dm, Ss=\\E[%p1%d q"},
      {"gd-s-ss", "cup=\\E[%i%p1%d;%p2%dH, csr=\\E[%i%p1%d;%p2%dr, setaf=\\E[3%p1%dm, Ss=\\E[%p1%s q"},
      {"gd-s-csr", "cup=\\E[%i%p1%d;%p2%dH, csr=\\E[%i%p1%s;%p2%sr, setaf=\\E[3%p1%dm, Ss=\\E[%p1%d q"},
      {"gd-s-setaf", "cup=\\E[%i%p1%d;%p2%dH, csr=\\E[%i%p1%d;%p2%dr, setaf=\\E[3%p1%sm, Ss=\\E[%p1%d q"},
  };
  // clang-format on
  for (const auto& [name, crafted] : entries) {
    SCOPED_TRACE(name);
    const fs::path source = files_.dir / "entry.src";
    std::ofstream(source) << name << "|crafted,\n\t" << base << crafted << ",\n";
    ASSERT_EQ(
        std::system(("tic -x -o '" + terminfo.string() + "' '" + source.string() + "'").c_str()),
        0);
    for (const bool by_signal : {false, true}) {
      Options options;
      options.env = environment({std::string("TERM=") + name, "TERMINFO=" + terminfo.string()});
      TerminalHarness term(menu_, options);
      ASSERT_NO_FATAL_FAILURE(reach_menu(term));
      if (by_signal) {
        term.signal(SIGTERM);
      } else {
        term.send("27\r");
      }
      expect_clean_end(term, term.wait_exit(1s), {by_signal ? 128 + SIGTERM : 0});
    }
  }
  for (const int size : {10000, 65535}) {
    for (const bool by_signal : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (by_signal ? ", SIGTERM" : ", q"));
      Options options;
      options.env = environment();
      TerminalHarness term((fs::path(teams_dir_) / "ALE-BAL").string(), options);
      ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
      term.tell_size(size, size);
      term.signal(SIGWINCH);
      // The page for the new size, then one more: the program is at its wait again.
      term.send(" ");
      term.wait_exit(500ms);
      const auto asked = std::chrono::steady_clock::now();
      if (by_signal) {
        term.signal(SIGTERM);
      } else {
        term.send("q");
      }
      const std::optional<int> code = term.wait_exit(kTimeout);
      EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
      term.tell_size(25, 80);
      expect_clean_end(term, code, {by_signal ? 128 + SIGTERM : 0});
    }
  }
}

// What a team program leaves switched on is switched off again: the menu's screen, keys and
// Break work as before. (Kitty flags a child left pushed are set back only where the terminal
// speaks the protocol, which libvterm does not.)
TEST_F(SoakE2E, ModesAChildLeavesOnAreReset) {
  const std::pair<const char*, const char*> leftovers[] = {
      {"origin mode", "\\033[5;20r\\033[?6h"},
      {"X10 mouse reporting", "\\033[?9h"},
      {"SGR mouse reporting", "\\033[?1000h\\033[?1006h"},
      {"the alternate screen", "\\033[?1049h\\033[2J"},
      {"insert mode", "\\033[4h"},
  };
  for (const auto& [name, sequence] : leftovers) {
    SCOPED_TRACE(name);
    const fs::path child =
        write_script(files_.dir / "leftover", std::string("printf '") + sequence + "'");
    Options options;
    options.env = environment({"COMSPEC=" + child.string()});
    TerminalHarness term(menu_, options);
    ASSERT_NO_FATAL_FAILURE(reach_menu(term));
    term.send("1\r");
    ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
    // The menu's screen stands where it belongs: its title on rows 2 and 3, the prompt on 24.
    EXPECT_NE(term.row_text(2).find("G A M E    D A Y S"), std::string::npos) << term.dump();
    EXPECT_NE(term.row_text(3).find("1991  M A J O R"), std::string::npos) << term.dump();
    EXPECT_EQ(term.cursor().row, 24);
    // A mouse click would have typed into the entry: none does, and the keys go on working.
    term.send("0\r");
    ASSERT_TRUE(term.wait_for([&] { return shows(term, "PRESS ANY KEY"); }, kTimeout))
        << term.dump();
    term.send(" ");
    ASSERT_TRUE(term.wait_for_text(24, "Select the team number", kTimeout)) << term.dump();
    term.send("\x1c");
    ASSERT_TRUE(
        term.wait_for([&] { return shows(term, "Hit any key to return to system"); }, kTimeout))
        << term.dump();
    EXPECT_TRUE(term.wait_for_text(25, "Hit any key to return to system", kTimeout)) << term.dump();
    expect_clean_end(term, term.press_until_exit(" "), {0});
    const std::string& log = term.output();
    for (const char* reset : {"\x1b[?6l", "\x1b[?9l", "\x1b[?1000l", "\x1b[?1006l", "\x1b[4l"}) {
      EXPECT_NE(log.find(reset), std::string::npos) << "not reset: " << reset + 1;
    }
    // The alternate screen is switched off only where the child left it on: elsewhere the
    // switch may clear the main screen (rxvt-unicode's ?1047l does).
    const bool alternate = std::string_view(name) == "the alternate screen";
    EXPECT_EQ(log.find("\x1b[?1049l") != std::string::npos ||
                  log.find("\x1b[?1047l") != std::string::npos,
              alternate);
  }
}

// Real terminals whose entries lack bce (GNU screen's, tmux's, kitty's), which answer CSI 6n
// but not CSI ?6n (GNU screen, tmux, rxvt-unicode), or whose entries lack Ss though they take
// the shapes (kitty, rxvt-unicode): every blank cell of the menu is light grey on black, the
// menu is back from a team program at once, and overwrite and insert show two shapes.
TEST_F(SoakE2E, TerminalsWithoutBceOrThePrivateCursorQueryOrCursorShapes) {
  const std::string socket = "hostile20-" + std::to_string(::getpid());
  const fs::path tmux_conf = files_.dir / "tmux.conf";
  std::ofstream(tmux_conf)
      << "set -g default-terminal tmux-256color\nset -sg escape-time 0\nset -g status off\n";
  struct Case {
    std::string name;
    std::string program;  // empty: the menu itself, under `term`
    std::vector<std::string> args;
    std::string term;
    bool two_shapes;
  };
  // clang-format off
  const Case cases[] = {
      {"GNU screen, screen-256color", "/usr/bin/screen",
       {"-S", socket, "-c", "/dev/null", "-T", "screen-256color", menu_}, "xterm-256color", false},
      {"tmux, tmux-256color", "/usr/bin/tmux",
       {"-L", socket, "-f", tmux_conf.string(), "new-session", menu_}, "xterm-256color", true},
      {"xterm-kitty", "", {}, "xterm-kitty", true},
      {"rxvt-unicode-256color", "", {}, "rxvt-unicode-256color", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.program.empty() && !have(c.program.c_str())) continue;
    if (c.program.empty() && std::system(("infocmp " + c.term + " >/dev/null 2>&1").c_str()) != 0)
      continue;
    Options options;
    options.env = environment({"TERM=" + c.term});
    options.args = c.args;
    TerminalHarness term(c.program.empty() ? menu_ : c.program, options);
    ASSERT_NO_FATAL_FAILURE(reach_menu(term));
    // Every cell of the screen, blank or not: light grey on black.
    ASSERT_TRUE(term.wait_for([&] { return term.cursor().visible; }, kTimeout));
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(std::make_pair(term.fg(row, column), term.bg(row, column)), std::make_pair(7, 0))
            << "row " << row << " column " << column << "\n"
            << term.dump();
      }
    }
    const int overwrite = term.cursor().shape;
    term.send("\x1b[2~");  // Ins
    if (c.two_shapes) {
      EXPECT_TRUE(term.wait_for([&] { return term.cursor().shape != overwrite; }, kTimeout))
          << "one shape only";
    }
    term.send("1\r");
    ASSERT_NO_FATAL_FAILURE(wait_for_team_page(term));
    const auto left = std::chrono::steady_clock::now();
    term.send("q");
    ASSERT_NO_FATAL_FAILURE(expect_menu_back(term));
    const auto back = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - left);
    if (!env_or_empty("GAMEDAYS_SOAK_VERBOSE").empty()) {
      std::fprintf(stderr, "%s: back from the team program in %lld ms\n", c.name.c_str(),
                   static_cast<long long>(back.count()));
    }
    // Without an answer the menu would wait 200 ms for it (some 20 ms are the programs' own, more
    // with sanitizers on a loaded machine).
    EXPECT_LT(back, 100ms);
    term.send("27\r");
    const std::optional<int> code = term.wait_exit(kTimeout);
    ASSERT_TRUE(code.has_value()) << term.dump();
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(term.termios_now(), term.initial_termios());
    EXPECT_EQ(files_.reports(), "");
  }
}

TEST_F(SoakE2E, DISABLED_LongSoak) {
  const std::string runs_text = env_or_empty("GAMEDAYS_SOAK_RUNS");
  const std::string seed_text = env_or_empty("GAMEDAYS_SOAK_SEED");
  const std::uint32_t runs =
      runs_text.empty() ? 200 : static_cast<std::uint32_t>(std::stoul(runs_text));
  const std::uint32_t first =
      seed_text.empty() ? 1000 : static_cast<std::uint32_t>(std::stoul(seed_text));
  for (std::uint32_t seed = first; seed < first + runs; ++seed) {
    if (env_or_empty("GAMEDAYS_SOAK_TEAMS").empty()) {
      soak_menu_run(seed, 2000);
    } else {
      soak_team_run(seed, 2000);
    }
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace gd::e2e
