#include "console/posix/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace gd::posix {

struct SignalFlags {
  volatile sig_atomic_t interrupt = 0;
  volatile sig_atomic_t terminate = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t stop = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t wake_fd = -1;
};

SignalFlags& signal_flags() {
  static SignalFlags flags;
  return flags;
}

namespace {

void wake_from_handler() {
  const int fd = signal_flags().wake_fd;
  if (fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
}

void on_signal(int signo) {
  const int saved_errno = errno;
  SignalFlags& flags = signal_flags();
  switch (signo) {
    case SIGINT: flags.interrupt = 1; break;
    case SIGTERM:
    case SIGHUP:
      if (flags.terminate == 0) flags.terminate = signo;
      break;
    case SIGWINCH: flags.resized = 1; break;
    case SIGTSTP: flags.stop = 1; break;
    case SIGCONT:
      flags.resized = 1;
      flags.continued = 1;
      break;
    case SIGCHLD: break;  // only the wake-up: the wait for a child looks at it
  }
  wake_from_handler();
  errno = saved_errno;
}

// SIGTERM and SIGHUP cut a blocking call short (no SA_RESTART): a write to an output that
// stopped reading then returns, and the program ends. The other signals only record.
void set_handler(int signo, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = signo == SIGTERM || signo == SIGHUP ? 0 : SA_RESTART;
  sigaction(signo, &action, nullptr);
}

}  // namespace

SelfPipe::SelfPipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "the wake-up pipe");
  }
  read_end_ = ends[0];
  write_end_ = ends[1];
}

SelfPipe::~SelfPipe() {
  if (signal_flags().wake_fd == write_end_) signal_flags().wake_fd = -1;
  if (read_end_ >= 0) ::close(read_end_);
  if (write_end_ >= 0) ::close(write_end_);
}

void SelfPipe::wake() const {
  if (write_end_ < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(write_end_, &byte, 1);
}

// A read that does not fill the buffer has taken all there was: no read is left to fail.
void SelfPipe::drain() const {
  char buffer[64];
  while (::read(read_end_, buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
  }
}

void install_signal_handlers(const SelfPipe& pipe) {
  signal_flags().wake_fd = pipe.write_end();
  for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD}) {
    set_handler(signo, on_signal);
  }
  signal(SIGPIPE, SIG_IGN);
  // A file size limit (ulimit -f) reached by the print echo or the WAV capture is then EFBIG,
  // a device error like any other, not the end of the process with the terminal left raw.
  signal(SIGXFSZ, SIG_IGN);
}

namespace {

// sig_atomic_t has no exchange. A flag is cleared only once it has been seen set: clearing
// one seen clear would lose a signal that came in between. One that comes between the read
// and the clear of a set flag is the same event, as a second key press would be.
bool take_flag(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

SignalState take_signals() {
  SignalFlags& flags = signal_flags();
  SignalState state;
  state.interrupt = take_flag(flags.interrupt);
  state.resized = take_flag(flags.resized);
  state.stop = take_flag(flags.stop);
  state.continued = take_flag(flags.continued);
  state.terminate = flags.terminate;
  return state;
}

bool take_resized() { return take_flag(signal_flags().resized); }

int pending_termination() { return signal_flags().terminate; }

bool interrupt_pending() { return signal_flags().interrupt != 0; }

// Like system(3), but a Ctrl+Z in the child must stop the menu too: with its own handler the
// menu would go on waiting for a stopped child and the shell would never get the terminal.
void ignore_interrupts(bool ignore) {
  static struct sigaction quit_found {};
  if (ignore) {
    signal(SIGINT, SIG_IGN);
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGQUIT, &ignored, &quit_found);
    signal(SIGTSTP, SIG_DFL);
  } else {
    set_handler(SIGINT, on_signal);
    sigaction(SIGQUIT, &quit_found, nullptr);
    set_handler(SIGTSTP, on_signal);
  }
}

}  // namespace gd::posix
