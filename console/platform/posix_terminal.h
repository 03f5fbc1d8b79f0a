// The controlling terminal: its descriptor, raw mode and what must be undone, and the
// self-pipe that signals and other threads use to wake a blocked wait.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace gd::platform {

// Signal flags: the only globals. Handlers set them and write a byte to the self-pipe.
struct SignalFlags;
SignalFlags& signal_flags();

class SelfPipe {
 public:
  SelfPipe();
  ~SelfPipe();
  SelfPipe(const SelfPipe&) = delete;
  SelfPipe& operator=(const SelfPipe&) = delete;
  int read_end() const { return read_end_; }
  int write_end() const { return write_end_; }
  // Safe from any thread and from a signal handler.
  void wake() const;
  void drain() const;

 private:
  int read_end_ = -1;
  int write_end_ = -1;
};

// Installs the handlers: SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP and SIGCONT record and
// wake; SIGPIPE is ignored so that a closed output never ends the program.
void install_signal_handlers(const SelfPipe& pipe);

struct SignalState {
  bool interrupt = false;  // SIGINT: the Break key
  int terminate = 0;       // SIGTERM or SIGHUP: end at once
  bool resized = false;
  bool stop = false;       // SIGTSTP
};
// Takes the recorded signals (each flag read and cleared at once), apart from `terminate`,
// which stays.
SignalState take_signals();
// The terminating signal recorded so far, if any; reading it does not clear it.
int pending_termination();
// While a child runs, SIGINT and SIGQUIT are ignored, as system(3) does.
void ignore_interrupts(bool ignore);

class TerminalSession {
 public:
  // Opens the controlling terminal; `is_open` tells whether there is one.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool is_taken() const { return taken_; }

  // Raw mode: no echo, no signals or flow control from keys, no CR/LF translation.
  void take();
  // Back as found: keyboard protocol off, scroll region reset, rendition reset, the cursor
  // at (row, column) and shown (with the default shape unless `keep_shape`), settings as
  // found. Pending output is sent first by the caller.
  void give_back(int row, int column, bool keep_shape);
  // Back as found when nothing was drawn: the cursor stays where the text left it.
  void give_back_undrawn();

  // Writes all of `bytes`, looping on partial writes and interruptions. False once the
  // terminal is gone.
  bool write_all(std::string_view bytes);
  // The bytes waiting on the terminal, without blocking; empty when none. Sets `hung_up`.
  std::string read_available();
  bool hung_up() const { return hung_up_; }

  // Size in columns and rows; none when the terminal does not say.
  std::optional<std::pair<int, int>> size() const;
  const termios& found() const { return found_; }

  void set_kitty_keyboard(bool on) { kitty_on_ = on; }
  bool kitty_keyboard() const { return kitty_on_; }

 private:
  int fd_ = -1;
  termios found_{};
  bool taken_ = false;
  bool kitty_on_ = false;
  bool hung_up_ = false;
};

}  // namespace gd::platform
