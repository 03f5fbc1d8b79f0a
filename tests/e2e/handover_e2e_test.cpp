// The hand-over in a pseudo-terminal: the real program runs tests/e2e/fake_interpreter.sh as
// its command interpreter, which writes down its arguments and the terminal settings it found.
// The menu it returns to is compared with the menu as first drawn, row by row.
#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace gd::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kEntryColumn = 67;    // after the 66-character prompt
constexpr int kUnderlineShape = 2;  // libvterm's VTERM_PROP_CURSORSHAPE_UNDERLINE
const std::string kPromptStart = "          Select the team number or 27 to EXIT";
const std::string kIllegalFunctionCall =
    "Illegal function call in line No line number in module GAMEDAYS at address ";

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The report, followed by an address of the form XXXX:XXXX in upper-case hex.
bool shows_report(const std::string& text) {
  const auto at = text.find(kIllegalFunctionCall);
  if (at == std::string::npos) return false;
  const std::string address = text.substr(at + kIllegalFunctionCall.size(), 9);
  if (address.size() != 9) return false;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i == 4 ? address[i] != ':' : !is_hex_digit(address[i])) return false;
  }
  return true;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;
constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::owner_write;

class HandoverE2E : public testing::Test {
 protected:
  void SetUp() override {
    binary_ = program_under_test();
    if (binary_.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
    std::string pattern = (fs::temp_directory_path() / "gamedays-handover-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // A copy, so that the script's mode in the source tree does not matter.
    interpreter_ = dir_ / "interpreter";
    write_file(interpreter_, read_file(fs::path(__FILE__).parent_path() / "fake_interpreter.sh"),
               kExecutable);
  }

  void TearDown() override {
    term_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the program with `entries` added to a plain environment.
  void start(const std::vector<std::string>& entries, const std::string& stdin_file = {}) {
    const char* path = std::getenv("PATH");
    Options options;
    options.stdin_file = stdin_file;
    options.env = {
        std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
        "TERM=xterm-256color",
        "HOME=" + dir_.string(),
        "FAKE_ARGS_FILE=" + args_file().string(),
        "FAKE_STTY_FILE=" + (dir_ / "stty").string(),
        "FAKE_AFTER_FILE=" + after_file().string(),
    };
    options.env.insert(options.env.end(), entries.begin(), entries.end());
    term_ = std::make_unique<TerminalHarness>(binary_, options);
  }

  TerminalHarness& term() { return *term_; }
  fs::path args_file() const { return dir_ / "args"; }
  fs::path after_file() const { return dir_ / "after"; }
  std::string comspec() const { return "COMSPEC=" + interpreter_.string(); }

  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= kRows; ++row) rows.push_back(term_->row_text(row));
    return rows;
  }

  bool cursor_at(int row, int col) const {
    const auto c = term_->cursor();
    return c.row == row && c.col == col && c.visible;
  }

  bool menu_shown() const { return screen() == menu_ && cursor_at(24, kEntryColumn); }

  bool row_shows(std::string_view text) const {
    for (const std::string& row : screen())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  // The intro, a key, the menu with its prompt; the menu as drawn is kept for comparison.
  void reach_menu() {
    ASSERT_TRUE(term().wait_for([&] { return row_shows("Press any key to start."); }, kTimeout))
        << term().dump();
    term().send("x");
    ASSERT_TRUE(term().wait_for(
        [&] {
          return term().row_text(24).starts_with(kPromptStart) &&
                 term().row_text(22).find("Texas Rangers") != std::string::npos &&
                 cursor_at(24, kEntryColumn);
        },
        kTimeout))
        << term().dump();
    menu_ = screen();
  }

  // Types a team number and Enter; returns once the menu has moved (the echo and the line
  // end come before the hand-over), so that a later wait for the menu cannot see the old one.
  void choose(const std::string& number) {
    term().send(number + "\r");
    ASSERT_TRUE(term().wait_for([&] { return screen() != menu_; }, kTimeout)) << term().dump();
  }

  void expect_menu_back() {
    ASSERT_TRUE(term().wait_for([&] { return menu_shown(); }, kTimeout)) << term().dump();
  }

  void expect_report_and_exit_zero() {
    ASSERT_TRUE(
        term().wait_for([&] { return row_shows("Hit any key to return to system"); }, kTimeout))
        << term().dump();
    // Hidden at this wait as at every other, though the terminal was given to no child.
    EXPECT_TRUE(term().wait_for([&] { return !term().cursor().visible; }, kTimeout));
    // The report is longer than a row: the teletype wraps it onto the next.
    std::string text;
    for (const std::string& row : screen()) text += row;
    EXPECT_TRUE(shows_report(text)) << term().dump();
    EXPECT_EQ(term().press_until_exit("k", kTimeout), std::optional<int>(0)) << term().dump();
    EXPECT_EQ(term().termios_now(), term().initial_termios());
  }

  void end_with_27() {
    term().send("27\r");
    EXPECT_EQ(term().wait_exit(kTimeout), std::optional<int>(0)) << term().dump();
  }

  std::string binary_;
  fs::path dir_;
  fs::path interpreter_;
  std::unique_ptr<TerminalHarness> term_;
  std::vector<std::string> menu_;
};

TEST_F(HandoverE2E, ChildGetsSlashCTheNameAndTheTerminalAsFoundThenTheMenuComesBack) {
  start({comspec(), "FAKE_WAIT=1"});
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  ASSERT_NO_FATAL_FAILURE(choose("1"));

  // The Enter's line end left the cursor on row 24, column 1: the child writes there.
  ASSERT_TRUE(term().wait_for(
      [&] { return term().row_text(24).starts_with("CHILD WAS HERE READY"); }, kTimeout))
      << term().dump();
  const auto shown = term().cursor();
  EXPECT_TRUE(shown.visible);
  EXPECT_EQ(shown.shape, kUnderlineShape);
  EXPECT_EQ(term().termios_now(), term().initial_termios());
  EXPECT_EQ(read_file(args_file()), "/C\nALE-BAL\n");
  EXPECT_EQ(read_file(dir_ / "stty"), term().initial_termios() + "\n");

  term().send("\r");  // the line the child reads; it then ends with exit code 3
  ASSERT_NO_FATAL_FAILURE(expect_menu_back());
  EXPECT_TRUE(fs::exists(after_file()));
  EXPECT_FALSE(row_shows("CHILD"));

  // The menu goes on as before: a second team, then the exit.
  ASSERT_NO_FATAL_FAILURE(choose("26"));
  ASSERT_TRUE(term().wait_for([&] { return row_shows("CHILD WAS HERE READY"); }, kTimeout))
      << term().dump();
  EXPECT_EQ(read_file(args_file()), "/C\nNLW-SF\n");
  term().send("\r");
  ASSERT_NO_FATAL_FAILURE(expect_menu_back());
  end_with_27();
}

// A pipe is read a byte at a time: the team program finds its line in the pipe, and the menu
// the bytes after it.
TEST_F(HandoverE2E, PipedInputIsSharedWithTheTeamProgram) {
  const fs::path fifo = dir_ / "input";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing until the end, so that the pipe's bytes stay until they are read.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string_view input = "k1\rhello\n27\r";
  ASSERT_EQ(::write(writer, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  start({comspec(), "FAKE_WAIT=1"}, fifo.string());
  EXPECT_EQ(term().wait_exit(kTimeout), std::optional<int>(0)) << term().dump();
  ::close(writer);
  EXPECT_EQ(read_file(args_file()), "/C\nALE-BAL\n");
  EXPECT_EQ(read_file(after_file()), "hello");
  EXPECT_FALSE(row_shows("Redo from start")) << term().dump();
}

// Standard input read by the block, from a pipe and from a file alike: the team program finds
// every byte the menu left, however far ahead the menu looked (more than a pipe's or a read's
// worth, every byte value among them), and the menu then ends at the input's end.
TEST_F(HandoverE2E, TheTeamProgramReadsEveryByteTheMenuLeft) {
  std::string left;
  for (int i = 0; left.size() < 300'000; ++i) left += static_cast<char>(i * 7 % 256);
  const std::string input = "a1\r" + left;
  for (const bool piped : {true, false}) {
    SCOPED_TRACE(piped ? "a pipe" : "a file");
    const fs::path source = dir_ / (piped ? "fifo" : "file");
    std::thread writer;
    if (piped) {
      ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
      // Written while the menu and the team program read, and closed: the end of the input.
      writer = std::thread([&] {
        const int fd = ::open(source.c_str(), O_WRONLY | O_CLOEXEC);
        for (std::size_t at = 0; fd >= 0 && at < input.size();) {
          const ssize_t wrote = ::write(fd, input.data() + at, input.size() - at);
          if (wrote <= 0) break;
          at += static_cast<std::size_t>(wrote);
        }
        if (fd >= 0) ::close(fd);
      });
    } else {
      write_file(source, input, kReadable);
    }
    const fs::path received = dir_ / "received";
    start({comspec(), "FAKE_STDIN_FILE=" + received.string()}, source.string());
    EXPECT_EQ(term().wait_exit(kTimeout), std::optional<int>(0)) << term().dump();
    if (writer.joinable()) writer.join();
    EXPECT_EQ(read_file(args_file()), "/C\nALE-BAL\n");
    const std::string got = read_file(received);
    EXPECT_EQ(got.size(), left.size());
    EXPECT_TRUE(got == left)
        << "the first difference at byte "
        << std::mismatch(got.begin(), got.end(), left.begin(), left.end()).first - got.begin();
    term_.reset();
    fs::remove(source);
    fs::remove(received);
  }
}

TEST_F(HandoverE2E, ComspecNamingNoFileEndsWithTheIllegalFunctionCallReport) {
  start({"COMSPEC=" + (dir_ / "missing" / "command.com").string()});
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  ASSERT_NO_FATAL_FAILURE(choose("1"));
  expect_report_and_exit_zero();
}

// Each team's hand-over fails at a place of its own, the same in every run.
TEST_F(HandoverE2E, AMissingInterpreterReportsThePlaceOfTheTeamsHandOver) {
  const auto place_for = [&](const std::string& team) {
    start({"COMSPEC=" + (dir_ / "missing" / "command.com").string()});
    reach_menu();
    choose(team);
    EXPECT_TRUE(
        term().wait_for([&] { return row_shows("Hit any key to return to system"); }, kTimeout))
        << term().dump();
    std::string text;
    for (const std::string& row : screen()) text += row;
    const auto at = text.find(kIllegalFunctionCall);
    EXPECT_EQ(term().press_until_exit("k", kTimeout), std::optional<int>(0));
    term_.reset();
    return at == std::string::npos ? std::string()
                                   : text.substr(at + kIllegalFunctionCall.size(), 9);
  };
  const std::string first = place_for("1");
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(place_for("1"), first);
  const std::string second = place_for("2");
  EXPECT_EQ(second.size(), 9u);
  EXPECT_NE(second, first);
}

TEST_F(HandoverE2E, CtrlCEndsTheChildAndNotTheMenu) {
  start({comspec(), "FAKE_WAIT=1"});
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  ASSERT_NO_FATAL_FAILURE(choose("1"));
  ASSERT_TRUE(term().wait_for([&] { return row_shows("READY"); }, kTimeout)) << term().dump();
  term().send("\x03");
  ASSERT_NO_FATAL_FAILURE(expect_menu_back());
  EXPECT_FALSE(fs::exists(after_file()));  // it never got past its read
  EXPECT_FALSE(row_shows("*Break*"));
  end_with_27();
}

// Whatever the interpreter entries hold, the interpreter starts with exactly its arguments or
// the run ends with error 5's report; no value is ever read by a shell.
TEST_F(HandoverE2E, InterpreterEntriesOfAnyValue) {
  enum class Outcome { started, report, team_program };
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    Outcome outcome;
    std::string arguments;  // when started
  };
  const fs::path odd_dir = dir_ / "a b;$(touch pwned) & |";
  fs::create_directory(odd_dir);
  const fs::path odd = odd_dir / "x 'y\" *`touch pwned`";
  fs::copy_file(interpreter_, odd);
  write_file(dir_ / "plain", read_file(interpreter_), kReadable);
  write_file(dir_ / "no-first-line", "touch " + (dir_ / "pwned").string() + "\n", kExecutable);
  const std::string missing = "COMSPEC=" + (dir_ / "missing").string();

  // clang-format off
    const Case cases[] = {
        {"empty COMSPEC", {"COMSPEC="}, Outcome::report, ""},
        {"a directory", {"COMSPEC=" + dir_.string()}, Outcome::report, ""},
        {"a file that may not be executed", {"COMSPEC=" + (dir_ / "plain").string()},
         Outcome::report, ""},
        {"an executable with no #! line", {"COMSPEC=" + (dir_ / "no-first-line").string()},
         Outcome::report, ""},
        {"a path with blanks and shell characters", {"COMSPEC=" + odd.string()}, Outcome::started,
         "/C\nALE-BAL\n"},
        {"a very long path", {"COMSPEC=/" + std::string(100000, 'a')}, Outcome::report, ""},
        {"the first of two COMSPEC entries", {missing, comspec()}, Outcome::report, ""},
        {"a name that only ends in COMSPEC", {"MY" + missing, comspec()}, Outcome::started,
         "/C\nALE-BAL\n"},
        // The user's shell is not asked: /bin/sh finds the team program.
        {"SHELL without COMSPEC", {"SHELL=" + interpreter_.string()}, Outcome::team_program, ""},
        {"empty SHELL", {"SHELL="}, Outcome::team_program, ""},
        // /bin/sh finds the ALE-BAL beside the menu, which Esc ends.
        {"neither", {}, Outcome::team_program, ""},
    };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(args_file());
    start(c.entries);
    ASSERT_NO_FATAL_FAILURE(reach_menu());
    ASSERT_NO_FATAL_FAILURE(choose("1"));
    if (c.outcome == Outcome::report) {
      expect_report_and_exit_zero();
      EXPECT_FALSE(fs::exists(args_file()));
    } else {
      if (c.outcome == Outcome::team_program) {
        ASSERT_TRUE(term().wait_for([&] { return row_shows("1991 Schedule"); }, kTimeout))
            << term().dump();
        term().send("\x1b");
      }
      ASSERT_NO_FATAL_FAILURE(expect_menu_back());
      if (c.outcome == Outcome::started) {
        EXPECT_EQ(read_file(args_file()), c.arguments);
      }
      end_with_27();
    }
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_FALSE(fs::exists(odd_dir / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
  }
}

// Not a test: run with --gtest_also_run_disabled_tests to measure, from the child's last
// output to the menu fully drawn again, how long the take-over and the redraw take, and how
// much of it the cursor position query accounts for.
TEST_F(HandoverE2E, DISABLED_BenchMenuBackAfterChild) {
  constexpr int kRounds = 30;
  start({comspec()});
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  std::vector<double> to_query;
  std::vector<double> to_menu;
  for (int round = 0; round < kRounds; ++round) {
    term().clear_output_log();
    term().send("1\r");
    std::optional<Clock::time_point> child_done;
    std::optional<Clock::time_point> query_seen;
    std::optional<Clock::time_point> menu_back;
    ASSERT_TRUE(term().wait_for(
        [&] {
          const std::string& out = term().output();
          const auto done_at = out.find("DONE");
          if (!child_done && done_at != std::string::npos) child_done = Clock::now();
          if (child_done && !query_seen && out.find("\x1b[?6n", done_at) != std::string::npos)
            query_seen = Clock::now();
          if (query_seen && menu_shown()) menu_back = Clock::now();
          return menu_back.has_value();
        },
        kTimeout))
        << term().dump();
    using us = std::chrono::duration<double, std::micro>;
    to_query.push_back(us(*query_seen - *child_done).count());
    to_menu.push_back(us(*menu_back - *child_done).count());
  }
  auto report = [](const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %8.0f us, max %8.0f us\n", what, values[values.size() / 2],
                values.back());
  };
  report("child's last output -> cursor query", to_query);
  report("child's last output -> menu fully drawn", to_menu);
  end_with_27();
}

}  // namespace
}  // namespace gd::e2e
