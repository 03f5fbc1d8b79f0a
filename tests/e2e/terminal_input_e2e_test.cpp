// What the terminal's input holds around the program: the answers to its queries must not be
// left for the shell after a quick ending, and keys typed while the terminal was cooked (before
// the program took it, or while a team program ran) must be the keys pressed, Enter included.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A terminal at the end of a slow link: its answers come this late.
constexpr auto kLateAnswer = 50ms;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool shows(const TerminalHarness& term, std::string_view text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

class TerminalInputE2E : public testing::Test {
 protected:
  void SetUp() override {
    binary_ = program_under_test();
    if (binary_.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
    std::string pattern = (fs::temp_directory_path() / "gamedays-input-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    go_ = dir_ / "go";
    ASSERT_EQ(mkfifo(go_.c_str(), 0600), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // `script` run by /bin/sh in the terminal, with GAMEDAYS, LEFT and GO (a FIFO) set.
  std::unique_ptr<TerminalHarness> run_shell(const std::string& script, Options options = {},
                                             std::vector<std::string> extra = {}) {
    options.args = {"-c", script};
    extra.push_back("GAMEDAYS=" + binary_);
    extra.push_back("LEFT=" + left_.string());
    extra.push_back("GO=" + go_.string());
    options.env = plain_environment(extra);
    return std::make_unique<TerminalHarness>("/bin/sh", std::move(options));
  }

  // Lets a script blocked in `read < "$GO"` go on.
  void let_go() const {
    const int fd = ::open(go_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\n", 1), 1);
    ::close(fd);
  }

  std::string binary_;
  fs::path dir_;
  fs::path go_;
  fs::path left_ = fs::temp_directory_path() / ("gamedays-left-" + std::to_string(getpid()));
};

// After the program, a reader takes what the terminal still holds, waiting half a second for
// stragglers: far longer than the answers' delay.
TEST_F(TerminalInputE2E, AQuickEndingLeavesNoAnswerForTheShell) {
  const std::string read_what_is_left =
      "status=$?; stty -icanon -echo min 0 time 5; od -An -c > \"$LEFT\"; stty sane; "
      "exit $status";
  struct Case {
    const char* what;
    std::string command;
    std::string typed_at_spawn;
  };
  const Case cases[] = {
      {"standard input /dev/null", "\"$GAMEDAYS\" < /dev/null", ""},
      {"standard input a pipe", "printf 'x27\\r' | \"$GAMEDAYS\"", ""},
      {"x27 typed at spawn", "\"$GAMEDAYS\"", "x27\r"},
  };
  constexpr int kRuns = 5;
  for (const Case& c : cases) {
    for (int run = 1; run <= kRuns; ++run) {
      SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run));
      fs::remove(left_);
      Options options;
      options.answer_delay = kLateAnswer;
      auto term = run_shell(c.command + "; " + read_what_is_left, options);
      if (!c.typed_at_spawn.empty()) term->send(c.typed_at_spawn);
      ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
      EXPECT_EQ(read_file(left_), "") << "left in the terminal's input";
      EXPECT_FALSE(shows(*term, "1;2c")) << term->dump();
    }
  }
  fs::remove(left_);
}

// A terminal that never answers: the wait for its answers is bounded, and the ending goes on.
TEST_F(TerminalInputE2E, AnswersThatNeverComeDoNotHoldTheEndingUp) {
  Options options;
  options.answer_delay = std::chrono::hours(1);
  options.env = plain_environment();
  TerminalHarness term(binary_, options);
  term.send("x27\r");
  EXPECT_EQ(term.wait_exit(kTimeout), std::optional<int>(0)) << term.dump();
  EXPECT_EQ(term.termios_now(), term.initial_termios());
  EXPECT_TRUE(term.cursor().visible);
}

// The keys reach the terminal while the shell still has it cooked, echoing them; only then
// does the program start.
TEST_F(TerminalInputE2E, EnterTypedBeforeTheProgramTookTheTerminalIsEnter) {
  auto term = run_shell("read -r go < \"$GO\"; exec \"$GAMEDAYS\"");
  term->send("a27\r");
  ASSERT_TRUE(
      term->wait_for([&] { return shows(*term, "a27") && term->cursor().row == 2; }, kTimeout))
      << term->dump();
  let_go();
  EXPECT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  EXPECT_EQ(term->termios_now(), term->initial_termios());
}

// A team program that never reads the keyboard: what is typed meanwhile is for the menu.
TEST_F(TerminalInputE2E, EnterTypedDuringATeamProgramIsEnterForTheMenu) {
  const fs::path interpreter = dir_ / "interpreter";
  std::ofstream(interpreter) << "#!/bin/sh\nprintf 'CHILD READY'\nread -r go < \"$GO\"\n";
  fs::permissions(interpreter, fs::perms::owner_all);
  auto term = run_shell("exec \"$GAMEDAYS\"", {}, {"COMSPEC=" + interpreter.string()});
  ASSERT_TRUE(term->wait_for_text(23, kIntro.back(), kTimeout)) << term->dump();
  term->send("x");
  ASSERT_TRUE(term->wait_for_text(24, kPrompt, kTimeout)) << term->dump();
  term->send("1\r");
  ASSERT_TRUE(term->wait_for([&] { return shows(*term, "CHILD READY"); }, kTimeout))
      << term->dump();
  term->send("27\r");
  ASSERT_TRUE(term->wait_for([&] { return shows(*term, "CHILD READY27"); }, kTimeout))
      << term->dump();
  let_go();
  EXPECT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  EXPECT_EQ(term->termios_now(), term->initial_termios());
}

}  // namespace
}  // namespace gd::e2e
