// Sequences sent here, besides the renderer's:
//   CSI > flags u    push the kitty keyboard flags at take-over
//   CSI = flags ; 1 u  set the flags on top of the stack (the terminal's own, after a child)
//   CSI < u          pop the kitty keyboard flags pushed at take-over
//   CSI ? 1036 h     Alt sends ESC first (xterm's metaSendsEscape), where it was off
//   CSI ? 1036 l     Alt as an 8-bit character again, where it was switched to ESC-prefixed
//   smkx / rmkx      the keypad's transmit mode on at take-over, off at give-back (the entry's)
//   smcup / rmcup    the alternate screen, where the program asks for it (the entry's)
//   CSI ? 1007 h / l its alternate scroll mode: the wheel sends cursor keys there
#include "console/posix/posix_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "console/posix/fatal_signals.h"
#include "console/posix/signals.h"
#include "console/posix/waiting_write.h"

namespace gd::posix {
namespace {

constexpr std::string_view kAlternateScrollOn = "\x1b[?1007h";
constexpr std::string_view kAlternateScrollOff = "\x1b[?1007l";

void set_nonblocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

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
  disarm_fatal_signal_restore();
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
  prepare_for_fatal_signal();
  // Read now, while it is certain to be all that came in cooked: a byte that arrives from
  // here on is raw and must not be translated.
  type_ahead_ = undo_input_translation(read_available(), found_.c_iflag);
  return 0;
}

int TerminalSession::take_again() {
  if (fd_ < 0 || !taken_) return 0;
  termios now{};
  if (tcgetattr(fd_, &now) == 0 && now.c_lflag == raw_.c_lflag && now.c_iflag == raw_.c_iflag &&
      now.c_oflag == raw_.c_oflag) {
    return 0;
  }
  int refused = 0;
  do {
    refused = tcsetattr(fd_, TCSANOW, &raw_) == 0 ? 0 : errno;
  } while (refused == EINTR);
  return refused;
}

void TerminalSession::keep_found_settings() {
  if (fd_ < 0) return;
  raw_ = found_;
  tcsetattr(fd_, TCSANOW, &found_);
  taken_ = true;
  prepare_for_fatal_signal();
}

void TerminalSession::push_kitty_flags(int flags) {
  write_all("\x1b[>" + std::to_string(flags) + "u");
  kitty_on_ = true;
  prepare_for_fatal_signal();
}

void TerminalSession::set_kitty_flags(int flags) {
  write_all("\x1b[=" + std::to_string(flags) + ";1u");
}

void TerminalSession::switch_meta_escape_on() {
  write_all("\x1b[?1036h");
  meta_escape_on_ = true;
  prepare_for_fatal_signal();
}

void TerminalSession::set_fatal_reset(std::string reset) {
  fatal_reset_ = std::move(reset);
  prepare_for_fatal_signal();
}

// The modes switched on first go off in the order give_back sends them.
void TerminalSession::prepare_for_fatal_signal() {
  if (!taken_) {
    disarm_fatal_signal_restore();
    return;
  }
  std::string reset;
  if (kitty_on_) reset += "\x1b[<u";
  if (meta_escape_on_) reset += "\x1b[?1036l";
  reset += keypad_local_;
  // The alternate screen before the frames' reset, which gives the cursor a line of its own
  // at the bottom: below the screen the program was started from, once that is back.
  reset += leave_alternate_;
  reset += fatal_reset_;
  arm_fatal_signal_restore(fd_, found_, reset);
}

void TerminalSession::switch_keypad_on(const std::string& transmit, const std::string& local) {
  if (transmit.empty()) return;
  write_all(transmit);
  keypad_local_ = local;
  prepare_for_fatal_signal();
}

void TerminalSession::switch_alternate_screen_on(const std::string& enter, const std::string& leave,
                                                 bool scroll) {
  if (enter.empty() || leave.empty()) return;
  write_all(enter + (scroll ? std::string(kAlternateScrollOn) : std::string()));
  leave_alternate_ = (scroll ? std::string(kAlternateScrollOff) : std::string()) + leave;
  prepare_for_fatal_signal();
}

void TerminalSession::give_back(std::string_view restore) {
  if (fd_ < 0) return;
  std::string out;
  if (kitty_on_) out += "\x1b[<u";
  if (meta_escape_on_) out += "\x1b[?1036l";
  out += keypad_local_;
  kitty_on_ = false;
  meta_escape_on_ = false;
  keypad_local_.clear();
  out += restore;
  // Last: kitty's flags and the cursor's shape are the alternate screen's own to undo.
  out += leave_alternate_;
  leave_alternate_.clear();
  write_all(out);
  if (taken_) restore_found();
  taken_ = false;
  prepare_for_fatal_signal();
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
