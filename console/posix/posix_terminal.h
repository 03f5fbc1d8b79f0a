// The controlling terminal: its descriptor, raw mode and what must be undone, and the
// self-pipe that signals and other threads use to wake a blocked wait.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gd::posix {

// Signal flags: the only globals. Handlers set them and write a byte to the self-pipe.
struct SignalFlags;
SignalFlags& signal_flags();

class SelfPipe {
 public:
  // Throws std::system_error where the pipe can't be had (no descriptor left): without it a
  // wait would never hear of a signal or a tone step, and the program would wait blind.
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
// wake, SIGCHLD only wakes; SIGPIPE and SIGXFSZ are ignored so that a closed output or a full file
// never ends the program.
void install_signal_handlers(const SelfPipe& pipe);

struct SignalState {
  bool interrupt = false;  // SIGINT: the Break key
  int terminate = 0;       // SIGTERM or SIGHUP: end at once
  bool resized = false;
  bool stop = false;       // SIGTSTP
  bool continued = false;  // SIGCONT
};
// Takes the recorded signals (each flag read and cleared at once), apart from `terminate`,
// which stays.
SignalState take_signals();
// Takes the resize (SIGWINCH, or SIGCONT after a stop) alone, leaving the other flags.
bool take_resized();
// The terminating signal recorded so far, if any; reading it does not clear it.
int pending_termination();
// Whether a SIGINT waits to be taken; reading it does not clear it.
bool interrupt_pending();
// While a child runs, SIGINT and SIGQUIT are ignored, as system(3) does.
void ignore_interrupts(bool ignore);

// How a write that waits for room ended: all written; failed with `error`; or dropped,
// because the program is ending on SIGTERM or SIGHUP and the rest would have had to wait.
struct WriteResult {
  enum class End { all, failed, dropped };
  End end = End::all;
  int error = 0;
};
// Whether a write to a descriptor can hold the program up: one that may block is written only
// once poll has found room; one that never does (O_NONBLOCK, a regular file) is written at
// once, and poll is asked only when it says it is full.
enum class Blocking { may_block, never };

// Writes all of `bytes` to `fd`, waiting for room in poll together with the signal pipe, so
// that a terminal, pipe or FIFO that stops reading never keeps SIGTERM or SIGHUP from ending
// the program; once one has come, what cannot be written at once is dropped. Other signals
// are left for the flow's next look (their wake-up is given back to the pipe). At most
// `chunk` bytes go in one write: a blocking pipe takes PIPE_BUF bytes without blocking once
// poll has found room.
WriteResult write_waiting(int fd, std::string_view bytes, const SelfPipe* signals,
                          std::size_t chunk = SIZE_MAX, Blocking blocking = Blocking::may_block);

// Whether `fd` is the controlling terminal itself: a terminal whose session is ours.
bool is_our_terminal(int fd);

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

  // Raw mode: no echo, no signals or flow control from keys, no CR/LF translation. The bytes
  // the line discipline took in before (typed ahead under the found settings) are read at
  // once and given back their CR and NL; `read_available` hands them out first. 0 once the
  // terminal is taken (or was already, or there is none); otherwise the errno of the refusal.
  int take();
  bool holds_type_ahead() const { return !type_ahead_.empty(); }
  // After a stop by a signal that could not be caught (SIGSTOP, SIGTTIN), the shell gave the
  // terminal its own settings: raw mode again, where they are not ours now.
  void take_again();
  // Back as found: keyboard protocol off, Alt as the terminal had it, then `restore` (the
  // renderer's undo of what its frames set), settings as found. Pending output is sent first by the
  // caller.
  void give_back(std::string_view restore);

  // The pipe that a write waiting for room watches for the signals that end the program.
  void watch_signals(const SelfPipe& signals) { signals_ = &signals; }
  // Writes all of `bytes` (see write_waiting). False once the terminal is gone.
  bool write_all(std::string_view bytes);
  // The bytes waiting on the terminal, without blocking; empty when none. Sets `hung_up`.
  // What was typed ahead of raw mode comes first.
  std::string read_available();
  bool hung_up() const { return hung_up_; }

  // Size in columns and rows; none when the terminal does not say.
  std::optional<std::pair<int, int>> size() const;
  const termios& found() const { return found_; }

  void set_kitty_keyboard(bool on) { kitty_on_ = on; }
  bool kitty_keyboard() const { return kitty_on_; }
  // xterm's metaSendsEscape, switched on here because the terminal had it off.
  void set_meta_sends_escape(bool on) { meta_escape_on_ = on; }

 private:
  void restore_found();

  int fd_ = -1;
  const SelfPipe* signals_ = nullptr;
  termios found_{};
  termios raw_{};
  bool taken_ = false;
  bool kitty_on_ = false;
  bool meta_escape_on_ = false;
  bool hung_up_ = false;
  std::string type_ahead_;
};

// `bytes` as typed, from what the line discipline made of them under the input flags
// `found_iflag`: ICRNL turned Enter into NL, INLCR turned Ctrl+J into CR. Where a byte may
// have been either key it is taken for Enter, by far the more often pressed. A CR that IGNCR
// dropped is gone for good.
std::string undo_input_translation(std::string bytes, tcflag_t found_iflag);

}  // namespace gd::posix
