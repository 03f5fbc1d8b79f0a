// Runs a real program in a pseudo-terminal and reads its screen through libvterm, so that
// end-to-end tests see what a user at an xterm would see, cell by cell.
//
// The harness is single-threaded: nothing happens in the background. Output is read from the
// pty only while a wait_* call (or send) runs; between calls the screen is a frozen picture of
// what had arrived. Every wait is bounded by a time-out and blocks in poll(2), never in a sleep.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gd::e2e {

// How long a test waits for what must come. Sanitizer builds and loaded machines are slow; a
// passing test never waits this long, and a hang fails within it.
inline constexpr std::chrono::seconds kTimeout{5};

struct Options {
  std::vector<std::string> args{};  // argv[1..]; argv[0] is the program
  // The child's full environment as "K=V". Empty: the child inherits this process's
  // environment. In both cases TERM=xterm-256color is added unless an entry sets TERM.
  std::vector<std::string> env{};
  int rows = 25;
  int cols = 80;
  std::string stdin_file{};   // if set, stdin is this file instead of the pty
  std::string stdout_file{};  // if set, stdout is this file (created or truncated)
  // The emulator's answers to queries reach the program this long after the query, as
  // from a terminal at the end of a slow link.
  std::chrono::milliseconds answer_delay{0};
  // The terminal speaks the kitty keyboard protocol's flags as kitty does: a stack of them
  // (8 deep), pushed, popped, set and asked for (CSI ? u answered before what follows it).
  bool kitty_keyboard = false;
};

class TerminalHarness {
 public:
  using ms = std::chrono::milliseconds;

  // forkpty; the child gets the pty as its controlling terminal. The child waits until the
  // parent has recorded the pty's initial termios, then execs. Throws std::runtime_error if
  // the pty cannot be made or the program cannot be executed.
  explicit TerminalHarness(const std::string& program, Options options = {});
  ~TerminalHarness();  // hangs up the pty, kills and reaps the child
  TerminalHarness(const TerminalHarness&) = delete;
  TerminalHarness& operator=(const TerminalHarness&) = delete;

  // Writes key bytes to the pty; keeps reading output meanwhile so that a child blocked on
  // a full output buffer cannot dead-lock us.
  void send(std::string_view bytes);

  // Reads output into the emulator until condition() holds (true) or the time-out passes or
  // the program has closed the terminal and the condition still fails (false).
  bool wait_for(const std::function<bool()>& condition, ms timeout = std::chrono::seconds(3));
  // Row (1-based) contains text.
  bool wait_for_text(int row, std::string_view text, ms timeout = std::chrono::seconds(3));
  // Reads output until nothing has arrived for `quiet`, or `timeout` passed. For measuring,
  // not for synchronising tests.
  void drain(ms quiet, ms timeout = std::chrono::seconds(3));

  // Exactly cols() display cells as UTF-8, blank cells as spaces. Rows and columns are 1-based.
  std::string row_text(int row) const;
  // row_text without trailing blanks.
  std::string row_trimmed(int row) const;
  // All rows, numbered, for failure messages.
  std::string dump() const;
  // First code point of the cell; U' ' for a cell never written.
  char32_t cell(int row, int col) const;
  // Colour index 0..255 where libvterm holds an indexed colour; kDefaultColour for the
  // terminal's default, kRgbColour for a direct (24-bit) colour.
  static constexpr int kDefaultColour = -1;
  static constexpr int kRgbColour = -2;
  int fg(int row, int col) const;
  int bg(int row, int col) const;

  struct Cursor {
    int row;       // 1-based
    int col;       // 1-based
    bool visible;  // VTERM_PROP_CURSORVISIBLE
    int shape;     // VTERM_PROP_CURSORSHAPE: 1 block, 2 underline, 3 bar
  };
  Cursor cursor() const;
  int rows() const;
  int cols() const;

  // Exit code, or 128 + signal number; nullopt if the child is still running after the
  // time-out. Reads output meanwhile, and all of it once the child has ended.
  std::optional<int> wait_exit(ms timeout = std::chrono::seconds(3));
  // The return-to-system wait throws away keys typed before its brief pause is over, so
  // the key is pressed again until the program ends; returns its exit code.
  std::optional<int> press_until_exit(std::string_view key, ms timeout = std::chrono::seconds(5));

  // Resizes the emulator and the pty (TIOCSWINSZ); the kernel sends SIGWINCH to the
  // terminal's foreground process group.
  void resize(int rows, int cols);
  void signal(int signo);
  // Tells the pty a size (TIOCSWINSZ) without resizing the emulator: for sizes no emulator
  // could hold, such as 65535x65535.
  void tell_size(int rows, int cols);
  // Puts the pty's settings back as they were before the program ran, as a shell does when
  // a job of its own stops.
  void set_initial_termios();

  // The pty's termios in the form of `stty -g` (iflag:oflag:cflag:lflag:cc...), so that it
  // can be compared with what a program in the pty prints.
  std::string termios_now() const;
  // The termios the pty had before the program ran.
  const std::string& initial_termios() const;

  // The kitty keyboard flags' stack, bottom first (with `kitty_keyboard`).
  std::vector<int> kitty_stack() const;

  // Answers of the emulator held back by `answer_delay` and not yet sent to the program.
  std::size_t answers_on_their_way() const;

  // Every byte the program wrote to the terminal since start or the last clear_output_log.
  const std::string& output() const;
  void clear_output_log();
  pid_t pid() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gd::e2e
