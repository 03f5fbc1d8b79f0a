// The signals the program acts on, and the self-pipe that signals and other threads use to
// wake a blocked wait.
#pragma once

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

}  // namespace gd::posix
