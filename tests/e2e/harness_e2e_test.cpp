// The harness checked against tiny programs whose screen output is known byte for byte.
#include "tests/e2e/terminal_harness.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

// Runs short shell scripts and cat under TerminalHarness and compares the emulated screen, cursor,
// terminal settings, exit code and output log with values worked out by hand. Most screen tests go
// through run_script, which returns only after the child has ended, so they read a finished screen
// without polling. Tests that type, resize or signal build the harness themselves and wait for a
// visible effect before the next step. The last test compares descriptor counts and process ids
// around the harness's lifetime.
size_t display_width(const std::string& utf8) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the nine bytes of "┌─┐"
  // count as 3. This equals the width only while each code point fills one cell.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

std::string padded(const std::string& text, int cols = 80) {
  // The text must not be wider than cols: the subtraction is unsigned and would wrap to a huge
  // length.
  return text + std::string(static_cast<size_t>(cols) - display_width(text), ' ');
}

// Runs `/bin/sh -c script` to its end; the screen then holds everything it wrote.
std::unique_ptr<TerminalHarness> run_script(const std::string& script, Options options = {}) {
  // Replaces whatever args the caller set; the other options, such as cols, are kept.
  options.args = {"-c", script};
  auto h = std::make_unique<TerminalHarness>("/bin/sh", options);
  auto code = h->wait_exit(kTimeout);
  // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  EXPECT_EQ(code, std::optional<int>(0)) << h->dump();
  return h;
}

// The count includes "." and ".." and the descriptor opendir itself holds, so only the difference
// between two calls means anything.
int open_descriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir)) ++n;
  closedir(dir);
  return n;
}

TEST(HarnessScreen, ShowsWhatTheProgramPrinted) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> rows;  // rows 1.. in order; every later row must be blank
    int cursor_row, cursor_col;
  };
  // clang-format off
    const Case cases[] = {
        {"line ends (the pty turns LF into CR LF)", "printf 'one\\ntwo\\n'", {"one", "two"}, 3, 1},
        {"cursor addressing and autowrap",
         "printf '\\033[3;5HHello\\033[1;78Habcdef'",
         {std::string(77, ' ') + "abc", "def", "    Hello"},
         2, 4},
        {"line feed at the bottom of a scroll region moves only the region",
         "printf 'top\\033[2;4r\\033[2;1Ha\\nb\\nc\\nd\\033[r\\033[5;1Hbottom'",
         {"top", "b", "c", "d", "bottom"},
         5, 7},
        {"UTF-8 box glyphs", "printf '\\342\\224\\214\\342\\224\\200\\342\\224\\220\\n"
                             "\\342\\224\\202a\\342\\224\\202\\n"
                             "\\342\\224\\224\\342\\224\\200\\342\\224\\230'",
         {"┌─┐", "│a│", "└─┘"},
         3, 4},
    };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = run_script(c.script);
    for (int row = 1; row <= 25; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      size_t i = static_cast<size_t>(row - 1);
      // Rows beyond the listed ones are compared with 80 blanks, so stray output anywhere on the
      // screen fails the case.
      EXPECT_EQ(h->row_text(row), padded(i < c.rows.size() ? c.rows[i] : ""));
    }
    // In the autowrap case, "abc" fills columns 78 to 80 of row 1 and "def" wraps to row 2, which
    // leaves the cursor at row 2, column 4.
    EXPECT_EQ(h->cursor().row, c.cursor_row);
    EXPECT_EQ(h->cursor().col, c.cursor_col);
  }
}

TEST(HarnessScreen, CellsHoldCodePointsAndIndexedColours) {
  // Box glyph written as raw UTF-8 (U+253C), so row_text must count it as one cell.
  auto h = run_script("printf '\\033[0;37;40mA\\033[1;33;44mB\\033[0mC\\342\\224\\274'");
  EXPECT_EQ(h->cell(1, 1), U'A');
  EXPECT_EQ(h->fg(1, 1), 7);
  EXPECT_EQ(h->bg(1, 1), 0);
  EXPECT_EQ(h->cell(1, 2), U'B');
  // Bold does not brighten the index: 1;33 still reads as colour 3, not 11.
  EXPECT_EQ(h->fg(1, 2), 3);
  EXPECT_EQ(h->bg(1, 2), 4);
  // After the reset the cell reports the default colour, which is kept distinct from an index such
  // as the 7 and 0 of the first cell.
  EXPECT_EQ(h->fg(1, 3), TerminalHarness::kDefaultColour);
  EXPECT_EQ(h->bg(1, 3), TerminalHarness::kDefaultColour);
  EXPECT_EQ(h->cell(1, 4), U'\u253C');
  EXPECT_EQ(h->cell(1, 5), U' ');
  EXPECT_EQ(h->row_text(1), padded("ABC┼"));
  EXPECT_EQ(h->row_trimmed(1), "ABC┼");
}

TEST(HarnessScreen, FollowsCursorVisibilityAndShape) {
  struct Case {
    const char* sequence;
    bool visible;
    // 1 is a block, 2 an underline and 3 a bar; the sequences' 2, 4 and 6 select the steady form
    // of each.
    int shape;
  };
  // clang-format off
    const Case cases[] = {
        {"", true, 1},
        {"\\033[?25l", false, 1},
        {"\\033[?25l\\033[?25h", true, 1},
        {"\\033[4 q", true, 2},
        {"\\033[6 q", true, 3},
        {"\\033[6 q\\033[2 q", true, 1},
    };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    auto h = run_script(std::string("printf '") + c.sequence + "'");
    EXPECT_EQ(h->cursor().visible, c.visible);
    EXPECT_EQ(h->cursor().shape, c.shape);
  }
}

TEST(HarnessQueries, AnswersAsTheEmulatorDoes) {
  // The child reads the answer in non-canonical mode and prints it with ESC shown as 'E'.
  // Without an answer, head(1) blocks and the program never ends.
  struct Case {
    const char* query;
    // The exact byte count of the reply, ESC included: ESC[3;7R is 6. A larger number would leave
    // head waiting for bytes that never come.
    int length;
    const char* answer;
  };
  // clang-format off
    const Case cases[] = {
        {"\\033[3;7H\\033[6n", 6, "E[3;7R"},
        {"\\033[3;7H\\033[?6n", 7, "E[?3;7R"},  // DEC form: cannot be mistaken for Shift+F3
        {"\\033[c", 7, "E[?1;2c"},
    };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Echo and line buffering go off before the query is sent, so the reply is neither echoed to
    // the screen nor held back for a line end.
    auto h = run_script(std::string("stty -icanon -echo min 1 time 0; printf '") + c.query +
                        "'; r=$(head -c " + std::to_string(c.length) +
                        " | tr '\\033' E); printf '\\033[10;1H%s' \"$r\"");
    EXPECT_EQ(h->row_trimmed(10), c.answer);
  }
}

TEST(HarnessTermios, MatchesWhatSttyPrintsInThePty) {
  // Wide enough that the ~85 characters of `stty -g` stay on row 1.
  const Options wide{.cols = 200};
  auto untouched = run_script("stty -g", wide);
  EXPECT_EQ(untouched->row_trimmed(1), untouched->initial_termios());
  EXPECT_EQ(untouched->termios_now(), untouched->initial_termios());

  // Read after the program has gone: the settings it left behind, not the initial ones.
  auto changed = run_script("stty raw -echo; stty -g", wide);
  EXPECT_EQ(changed->row_trimmed(1), changed->termios_now());
  EXPECT_NE(changed->termios_now(), changed->initial_termios());
  // Both terminals start out alike, so the difference above comes from the script's stty and not
  // from the setup.
  EXPECT_EQ(changed->initial_termios(), untouched->initial_termios());
}

TEST(HarnessProcess, ReturnsExitCodeOrSignal) {
  struct Case {
    const char* script;
    // A child killed by a signal is reported as 128 plus its number, as shells do: SIGTERM, 15,
    // gives 143.
    int code;
  };
  // clang-format off
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
    };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TerminalHarness h("/bin/sh", Options{.args = {"-c", c.script}});
    EXPECT_EQ(h.wait_exit(kTimeout), std::optional<int>(c.code));
  }

  TerminalHarness cat("/bin/cat");
  // A timeout gives nullopt and leaves the child running, so the same harness can still signal it
  // and wait again.
  EXPECT_EQ(cat.wait_exit(50ms), std::nullopt) << "cat ended by itself";
  cat.signal(SIGTERM);
  EXPECT_EQ(cat.wait_exit(kTimeout), std::optional<int>(128 + SIGTERM));
}

TEST(HarnessProcess, SendsKeysThroughTheLineDiscipline) {
  TerminalHarness cat("/bin/cat");
  // The line discipline turns the carriage return into a newline, which completes the line and
  // releases it to cat.
  cat.send("hello\r");
  // The echo of the typed line, then cat's copy of it.
  ASSERT_TRUE(cat.wait_for([&] { return cat.row_trimmed(2) == "hello"; }, kTimeout)) << cat.dump();
  EXPECT_EQ(cat.row_trimmed(1), "hello");
  // Ctrl-D on an empty line makes cat's read return zero bytes, which it takes as the end of
  // input.
  cat.send("\x04");
  EXPECT_EQ(cat.wait_exit(kTimeout), std::optional<int>(0));
}

TEST(HarnessProcess, DeliversResizeAsSigwinch) {
  // The trap is set before "ready" is printed, so waiting for that word ensures the resize cannot
  // arrive too early. The sleep runs in the background because a shell defers traps while a
  // foreground command runs, whereas wait is interrupted at once. Its redirections keep the
  // leftover sleep from holding the terminal open.
  TerminalHarness h("/bin/sh",
                    Options{.args = {"-c", "trap 'stty size; exit 0' WINCH; echo ready; "
                                           "sleep 30 </dev/null >/dev/null 2>&1 & wait"}});
  ASSERT_TRUE(h.wait_for_text(1, "ready", kTimeout)) << h.dump();
  h.resize(30, 100);
  ASSERT_EQ(h.wait_exit(kTimeout), std::optional<int>(0)) << h.dump();
  EXPECT_EQ(h.row_trimmed(2), "30 100");
  EXPECT_EQ(h.rows(), 30);
  // The emulated screen must grow too, not just the size the child sees: row 30 exists and is 100
  // cells wide.
  EXPECT_EQ(h.row_text(30), std::string(100, ' '));
}

TEST(HarnessProcess, RedirectsStandardStreamsToFiles) {
  std::string in = testing::TempDir() + "harness_stdin.txt";
  std::string out = testing::TempDir() + "harness_stdout.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before cat
  // starts.
  std::ofstream(in) << "abc\n";
  TerminalHarness h("/bin/cat", Options{.stdin_file = in, .stdout_file = out});
  ASSERT_EQ(h.wait_exit(kTimeout), std::optional<int>(0));
  std::stringstream written;
  written << std::ifstream(out).rdbuf();
  EXPECT_EQ(written.str(), "abc\n");
  EXPECT_TRUE(h.output().empty()) << "the pty got: " << h.output();
  unlink(in.c_str());
  unlink(out.c_str());
}

TEST(HarnessProcess, OutputLogHoldsEveryByteWritten) {
  auto h = run_script("printf 'ab\\033[2;1Hc\\n'");
  // The log holds what the terminal passed on, so the escape sequence is intact and the final LF
  // has become CR LF.
  EXPECT_EQ(h->output(), "ab\x1b[2;1Hc\r\n");
  h->clear_output_log();
  EXPECT_TRUE(h->output().empty());
}

TEST(HarnessLifetime, LeavesNoChildAndNoDescriptor) {
  const int before = open_descriptors();
  pid_t running, ended;
  {
    TerminalHarness h("/bin/cat");
    // The pid is copied out because the harness is gone when it is checked. This cat is still
    // waiting for input at the end of the scope, so the destructor has to end it.
    running = h.pid();
    EXPECT_GT(open_descriptors(), before);
  }
  {
    TerminalHarness h("/bin/sh", Options{.args = {"-c", "exit 0"}});
    ended = h.pid();
    ASSERT_TRUE(h.wait_exit(kTimeout));
  }
  // No destructor runs for an object whose constructor throws, so the final count also covers what
  // the constructor had opened by then.
  EXPECT_THROW(TerminalHarness("/nonexistent/gamedays-e2e"), std::runtime_error);
  for (pid_t pid : {running, ended}) {
    errno = 0;
    // Signal 0 delivers nothing and only tests for existence. A zombie still counts as existing,
    // so ESRCH shows that the child was reaped as well as ended.
    EXPECT_EQ(kill(pid, 0), -1) << "pid " << pid << " still exists (zombie?)";
    EXPECT_EQ(errno, ESRCH);
  }
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace gd::e2e
