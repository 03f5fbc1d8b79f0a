// The endings of the real program in a pseudo-terminal: the Break key at the intro and its
// return-to-system wait, type-ahead that must not end the wait, SIGINT, SIGTERM and SIGHUP,
// and Break with standard output in a file. After each, the terminal's settings and cursor
// must be as they were found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kIntroLast = "Press any key to start.";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

std::string binary() {
  const char* path = std::getenv("GAMEDAYS_BINARY");
  return path != nullptr ? path : "";
}

class Endings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (binary().empty()) GTEST_SKIP() << "GAMEDAYS_BINARY is not set";
  }

  std::unique_ptr<TerminalHarness> start(Options options = {}) {
    auto harness = std::make_unique<TerminalHarness>(binary(), std::move(options));
    return harness;
  }

  // The intro stands and the program waits for its key.
  static void wait_for_intro(TerminalHarness& term) {
    ASSERT_TRUE(term.wait_for_text(23, kIntroLast, kTimeout)) << term.dump();
  }

  static void break_into_wait(TerminalHarness& term, std::string_view keys = "\x1c") {
    wait_for_intro(term);
    term.send(keys);
    ASSERT_TRUE(term.wait_for_text(25, kHitAnyKey, kTimeout)) << term.dump();
  }

  static void expect_terminal_as_found(const TerminalHarness& term) {
    EXPECT_EQ(term.termios_now(), term.initial_termios());
    EXPECT_TRUE(term.cursor().visible);
  }
};

TEST_F(Endings, BreakAtTheIntroWritesFromRow24ThenWaitsForAKey) {
  auto term = start();
  break_into_wait(*term);
  // "*Break*" from column 1 of row 24, where the cursor stood below the intro.
  EXPECT_EQ(term->row_trimmed(24), "*Break*");
  EXPECT_EQ(term->row_trimmed(25), kHitAnyKey);
  EXPECT_EQ(term->wait_exit(200ms), std::nullopt) << "the wait ended without a key";
  term->send("k");
  EXPECT_EQ(term->wait_exit(kTimeout), 0);
  // The last line end scrolled the whole screen, row 25 included.
  EXPECT_EQ(term->row_trimmed(23), "*Break*");
  EXPECT_EQ(term->row_trimmed(24), kHitAnyKey);
  EXPECT_EQ(term->row_trimmed(25), "");
  EXPECT_NE(term->row_text(22).find(kIntroLast), std::string::npos) << term->dump();
  EXPECT_EQ(term->cursor().row, 25);
  EXPECT_EQ(term->cursor().col, 1);
  expect_terminal_as_found(*term);
}

// The entry shows the cursor; the wait after its Break hides it, as every wait does.
TEST_F(Endings, TheCursorIsHiddenAtTheWaitAfterABreakInTheEntry) {
  auto term = start();
  wait_for_intro(*term);
  term->send(" ");
  ASSERT_TRUE(term->wait_for_text(24, "Select the team number", kTimeout)) << term->dump();
  term->send("12");
  ASSERT_TRUE(term->wait_for([&] { return term->cursor().visible; }, kTimeout));
  term->send("\x1c");
  ASSERT_TRUE(term->wait_for_text(25, kHitAnyKey, kTimeout)) << term->dump();
  EXPECT_TRUE(term->wait_for([&] { return !term->cursor().visible; }, kTimeout));
  EXPECT_EQ(term->press_until_exit("k"), 0);
  expect_terminal_as_found(*term);
}

TEST_F(Endings, KeysTypedWithTheBreakDoNotEndTheWait) {
  auto term = start();
  break_into_wait(*term, "\x1c"
                         "abc\r");
  EXPECT_EQ(term->wait_exit(300ms), std::nullopt) << "type-ahead ended the wait";
  // Break and Pause keys in the wait do not reach the keyboard buffer either.
  term->send("\x1c\x1d");
  EXPECT_EQ(term->wait_exit(300ms), std::nullopt) << "an interruption key ended the wait";
  term->send(" ");
  EXPECT_EQ(term->wait_exit(kTimeout), 0);
  expect_terminal_as_found(*term);
}

TEST_F(Endings, SigintIsTheBreakKey) {
  auto term = start();
  wait_for_intro(*term);
  term->signal(SIGINT);
  ASSERT_TRUE(term->wait_for_text(25, kHitAnyKey, kTimeout)) << term->dump();
  EXPECT_EQ(term->row_trimmed(24), "*Break*");
  // A key that comes during the brief pause after the text is discarded; this one comes later.
  EXPECT_EQ(term->wait_exit(200ms), std::nullopt);
  term->send("k");
  EXPECT_EQ(term->wait_exit(kTimeout), 0);
  expect_terminal_as_found(*term);
}

TEST_F(Endings, SigtermAndSighupEndAtOnceWithTheTerminalAsFound) {
  struct Case {
    int signo;
    bool in_the_wait;
    int exit_code;
  };
  const Case cases[] = {
      {SIGTERM, false, 128 + SIGTERM},
      {SIGHUP, false, 128 + SIGHUP},
      // In the wait the signal ends the wait, and the program with the signal's code.
      {SIGTERM, true, 128 + SIGTERM},
      {SIGHUP, true, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signo)) +
                 (c.in_the_wait ? " in the wait" : " at the intro"));
    auto term = start();
    if (c.in_the_wait) {
      break_into_wait(*term);
    } else {
      wait_for_intro(*term);
    }
    term->signal(c.signo);
    EXPECT_EQ(term->wait_exit(kTimeout), c.exit_code);
    expect_terminal_as_found(*term);
    // Nothing more was written: at the intro the screen stays; in the wait, no line end
    // follows the text.
    if (c.in_the_wait) {
      EXPECT_EQ(term->row_trimmed(25), kHitAnyKey) << term->dump();
    } else {
      EXPECT_NE(term->row_text(23).find(kIntroLast), std::string::npos) << term->dump();
    }
  }
}

// Standard input a pipe that stays open with nothing in it: the read waits, and the signal
// must still end the program at once.
// SIGTERM ends the program at once; SIGINT is the Break key, which writes "*Break*" and,
// with the keys redirected, ends without the wait.
TEST_F(Endings, SignalsEndAReadOfRedirectedInputThatWaits) {
  struct Case {
    int signo;
    int exit_code;
  };
  for (const Case c : {Case{SIGTERM, 128 + SIGTERM}, Case{SIGINT, 0}}) {
    SCOPED_TRACE(strsignal(c.signo));
    char dir[] = "/tmp/gamedays-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/in";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int keep_open = open(fifo.c_str(), O_RDWR);  // a writer that never writes
    ASSERT_GE(keep_open, 0);
    Options options;
    options.stdin_file = fifo;
    auto term = start(options);
    wait_for_intro(*term);
    term->signal(c.signo);
    EXPECT_EQ(term->wait_exit(kTimeout), c.exit_code);
    if (c.signo == SIGINT) {
      EXPECT_EQ(term->row_trimmed(24), "*Break*") << term->dump();
    }
    expect_terminal_as_found(*term);
    close(keep_open);
    unlink(fifo.c_str());
    rmdir(dir);
  }
}

std::string contents_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST_F(Endings, BreakWithOutputInAFileWritesBreakThereWithoutTheWait) {
  char name[] = "/tmp/gamedays-endings-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  Options options;
  options.stdout_file = name;
  auto term = start(options);
  // The intro goes into the file; the key wait reads the terminal.
  ASSERT_TRUE(term->wait_for(
      [&] { return contents_of(name).find(kIntroLast) != std::string::npos; }, kTimeout));
  term->send("\x1c");
  EXPECT_EQ(term->wait_exit(kTimeout), 0);
  const std::string written = contents_of(name);
  unlink(name);
  ASSERT_GE(written.size(), 7u);
  EXPECT_EQ(written.substr(written.size() - 7), "*Break*");
  EXPECT_EQ(written.find(kHitAnyKey), std::string::npos);
  expect_terminal_as_found(*term);
}

TEST_F(Endings, TheExitBy27AndTheEndOfRedirectedInputLeaveTheTerminalAsFound) {
  {
    auto term = start();
    wait_for_intro(*term);
    term->send("k");
    ASSERT_TRUE(term->wait_for_text(24, "press [ENTER]", kTimeout)) << term->dump();
    term->send("27\r");
    EXPECT_EQ(term->wait_exit(kTimeout), 0);
    expect_terminal_as_found(*term);
  }
  {
    char name[] = "/tmp/gamedays-input-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "k", 1), 1);
    close(fd);
    Options options;
    options.stdin_file = name;
    auto term = start(options);
    EXPECT_EQ(term->wait_exit(kTimeout), 0);
    unlink(name);
    expect_terminal_as_found(*term);
  }
}

}  // namespace
}  // namespace gd::e2e
