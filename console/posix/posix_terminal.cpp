// Sequences sent here, besides the renderer's:
//   CSI < u          pop the kitty keyboard flags pushed at take-over
//   CSI ? 1036 l     Alt as an 8-bit character again, where it was switched to ESC-prefixed
#include "console/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include "console/fd/write_all.h"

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

void set_nonblocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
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

WriteResult write_waiting(int fd, std::string_view bytes, const SelfPipe* signals,
                          std::size_t chunk, Blocking blocking) {
  bool woken = false;
  bool dropped = false;
  bool try_first = blocking == Blocking::never;
  // One write once poll has found room (or at once, where the descriptor never blocks and
  // was not full); -1 with errno where poll or the write failed, or (`dropped`) where there
  // is no room at once while the program ends.
  const auto write_some = [&](std::string_view rest) -> ssize_t {
    for (;;) {
      if (!try_first) {
        const bool ending = pending_termination() != 0;
        pollfd fds[2] = {{fd, POLLOUT, 0}, {signals ? signals->read_end() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, ending ? 1 : 2, ending ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (ready == 0) {
          dropped = true;
          errno = EAGAIN;
          return -1;
        }
        if (fds[1].revents & POLLIN) {
          signals->drain();
          woken = true;
        }
        if (fds[0].revents == 0) continue;
      }
      const ssize_t written = ::write(fd, rest.data(), std::min(rest.size(), chunk));
      // Without room, the next try waits for it in poll.
      try_first = blocking == Blocking::never && written > 0;
      if (!(written < 0 && errno == EAGAIN)) return written;
    }
  };
  const int error = fd::write_all(bytes, write_some);
  if (woken) signals->wake();
  if (error == 0) return {};
  return {dropped ? WriteResult::End::dropped : WriteResult::End::failed, error};
}

// (An open of /dev/tty stats as /dev/tty, not as the device behind it, so devices can't be
// compared.)
bool is_our_terminal(int fd) {
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session >= 0 && session == getsid(0);
}

TerminalSession::TerminalSession() {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (tcgetattr(fd_, &found_) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // This descriptor is our own open of the terminal, so the shell's descriptors keep their
  // blocking mode.
  set_nonblocking(fd_);
}

TerminalSession::~TerminalSession() {
  if (fd_ < 0) return;
  if (taken_) restore_found();
  ::close(fd_);
}

// The settings go back once what was written has been sent, but not while the program ends
// on a signal, nor when one comes during that wait: a terminal that stopped reading would
// hold the end for good.
void TerminalSession::restore_found() {
  if (pending_termination() == 0 && tcsetattr(fd_, TCSADRAIN, &found_) == 0) return;
  tcsetattr(fd_, TCSANOW, &found_);
}

int TerminalSession::take() {
  if (fd_ < 0 || taken_) return 0;
  raw_ = found_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
  raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw_.c_cflag |= CS8;
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  int refused = 0;
  do {
    refused = tcsetattr(fd_, TCSADRAIN, &raw_) == 0 ? 0 : errno;
  } while (refused == EINTR);
  if (refused != 0) return refused;
  taken_ = true;
  // Read now, while it is certain to be all that came in cooked: a byte that arrives from
  // here on is raw and must not be translated.
  type_ahead_ = undo_input_translation(read_available(), found_.c_iflag);
  return 0;
}

void TerminalSession::take_again() {
  if (fd_ < 0 || !taken_) return;
  termios now{};
  if (tcgetattr(fd_, &now) == 0 && now.c_lflag == raw_.c_lflag && now.c_iflag == raw_.c_iflag &&
      now.c_oflag == raw_.c_oflag) {
    return;
  }
  tcsetattr(fd_, TCSANOW, &raw_);
}

void TerminalSession::give_back(std::string_view restore) {
  if (fd_ < 0) return;
  std::string out;
  if (kitty_on_) out += "\x1b[<u";
  if (meta_escape_on_) out += "\x1b[?1036l";
  kitty_on_ = false;
  meta_escape_on_ = false;
  out += restore;
  write_all(out);
  if (taken_) restore_found();
  taken_ = false;
}

bool TerminalSession::write_all(std::string_view bytes) {
  if (fd_ < 0 || hung_up_ || bytes.empty()) return !hung_up_;
  // The descriptor is our own open of the terminal, without blocking.
  const WriteResult result = write_waiting(fd_, bytes, signals_, SIZE_MAX, Blocking::never);
  if (result.end == WriteResult::End::failed) hung_up_ = true;
  return !hung_up_;
}

std::string TerminalSession::read_available() {
  std::string bytes = std::move(type_ahead_);
  type_ahead_.clear();
  if (fd_ < 0 || hung_up_) return bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      if (static_cast<std::size_t>(got) < sizeof buffer) break;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN: nothing more now. End of file or EIO: the terminal has gone.
      if (got == 0 || errno != EAGAIN) hung_up_ = true;
      break;
    }
  }
  return bytes;
}

std::string undo_input_translation(std::string bytes, tcflag_t found_iflag) {
  const bool enter_kept = (found_iflag & IGNCR) == 0;
  const bool enter_made_nl = enter_kept && (found_iflag & ICRNL) != 0;
  const bool enter_left_cr = enter_kept && !enter_made_nl;
  const bool nl_made_cr = (found_iflag & INLCR) != 0;
  for (char& byte : bytes) {
    if (byte == '\n' && enter_made_nl) {
      byte = '\r';
    } else if (byte == '\r' && nl_made_cr && !enter_left_cr) {
      byte = '\n';
    }
  }
  return bytes;
}

std::optional<std::pair<int, int>> TerminalSession::size() const {
  winsize ws{};
  if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    return std::nullopt;
  }
  return std::pair<int, int>{ws.ws_col, ws.ws_row};
}

}  // namespace gd::posix
