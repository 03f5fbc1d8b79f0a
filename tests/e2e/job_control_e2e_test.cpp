// The menu as a job of an interactive shell: SIGTSTP stops it with the terminal given back to
// the shell, and `fg` brings it back drawn again. (Started by the harness alone, the program
// would be an orphaned process group, for which the system discards SIGTSTP.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kShell = "/bin/bash";

// The state letter of /proc/PID/stat: 'T' while stopped.
char state_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t after_name = line.rfind(')');
  return after_name == std::string::npos || after_name + 2 >= line.size() ? '?'
                                                                          : line[after_name + 2];
}

// The one child of the shell: the menu it runs as its foreground job.
pid_t child_of(pid_t shell) {
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

bool shows(const TerminalHarness& term, std::string_view text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Stopped before it has read the answers to its start-up query, the menu would leave them to
// the shell, which would take them for the start of the next command line (`fg`).
TEST(JobControlE2E, StoppedTheMenuGivesTheTerminalBackAndComesBackDrawn) {
  const std::string binary = program_under_test();
  if (binary.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
  if (access(kShell, X_OK) != 0) GTEST_SKIP() << "no " << kShell;
  struct Case {
    const char* what;
    std::chrono::milliseconds answer_delay;
  };
  const Case cases[] = {{"the terminal answers at once", 0ms},
                        {"the answers are still on their way at the stop", 50ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.args = {"--norc", "--noprofile", "-i"};
    options.env = plain_environment({"PS1=job$ ", "GAMEDAYS=" + binary});
    options.answer_delay = c.answer_delay;
    TerminalHarness term(kShell, options);
    ASSERT_TRUE(term.wait_for([&] { return shows(term, "job$"); }, kTimeout)) << term.dump();
    term.send("\"$GAMEDAYS\"\r");
    ASSERT_TRUE(term.wait_for_text(23, kIntro.back(), kTimeout)) << term.dump();
    pid_t menu = 0;
    ASSERT_TRUE(term.wait_for([&] { return (menu = child_of(term.pid())) > 0; }, kTimeout));

    kill(menu, SIGTSTP);
    ASSERT_TRUE(term.wait_for([&] { return shows(term, "Stopped"); }, kTimeout)) << term.dump();
    EXPECT_EQ(state_of(menu), 'T');
    EXPECT_TRUE(term.cursor().visible);  // given back before it stopped
    // Whatever the terminal still had to answer has reached the one who reads it now.
    ASSERT_TRUE(term.wait_for([&] { return term.answers_on_their_way() == 0; }, kTimeout));

    term.send("fg\r");
    // Continued, it takes the terminal again and draws the whole intro once more.
    ASSERT_TRUE(term.wait_for(
        [&] {
          return term.row_text(1) == padded("") && term.row_text(3) == padded(kIntro[0]) &&
                 term.row_text(23) == padded(kIntro.back());
        },
        kTimeout))
        << term.dump();
    term.send("x");
    ASSERT_TRUE(term.wait_for_text(24, kPrompt.substr(0, 40), kTimeout)) << term.dump();
    term.send("27\r");
    ASSERT_TRUE(
        term.wait_for([&] { return state_of(menu) == '?' || state_of(menu) == 'Z'; }, kTimeout));
    term.send("exit\r");
    EXPECT_EQ(term.wait_exit(kTimeout), std::optional<int>(0)) << term.dump();
  }
}

}  // namespace
}  // namespace gd::e2e
