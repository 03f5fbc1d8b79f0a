#include "console/posix/streams.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "console/pc/cp437.h"

namespace gd::posix {
namespace {

constexpr std::size_t kOutputHeld = 65536;  // standard output held before it is written
constexpr std::size_t kReadAhead = 65536;   // standard input read at once where it can go back
constexpr std::string_view kDefaultPrinter = "GAMEDAYS.PRN";

// Standard input is read ahead only where the bytes the menu did not take stay there for the
// team program: a file is read ahead and the offset set back before a child runs; a pipe is
// looked at through a copy (tee(2) into a pipe of the program's own) and only the bytes used
// are taken from it. Anything else (a socket, a terminal, a device) is read a byte at a time,
// as the PC's system did.
PosixStreams::InputWay input_way(int fd) {
  using InputWay = PosixStreams::InputWay;
  if (lseek(fd, 0, SEEK_CUR) >= 0) return InputWay::seek_back;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) return InputWay::peek;
  return InputWay::by_byte;
}

// How standard output is written. A regular file never keeps a write waiting. A pipe, a
// socket or a terminal whose reader stops can: there poll must find room first, and a write
// is at most PIPE_BUF bytes, which then go without blocking. Another device (/dev/null, a
// printer) is asked first too, but takes the whole.
struct OutputWay {
  Blocking blocking = Blocking::may_block;
  std::size_t chunk = PIPE_BUF;
};

OutputWay output_way(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return {};
  if (S_ISREG(status.st_mode)) return {Blocking::never, SIZE_MAX};
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || isatty(fd)) return {};
  return {Blocking::may_block, SIZE_MAX};
}

}  // namespace

ClosedStreams point_closed_standard_streams_at_null() {
  ClosedStreams closed;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is the closed one: the open lands there.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);
    if (fd == STDIN_FILENO) closed.input = true;
    if (fd == STDOUT_FILENO) closed.output = true;
  }
  return closed;
}

//   EBUSY, ETXTBSY, ENOLCK (sharing or lock violation), EACCES, EPERM  -> refused
//   EROFS (write-protected)                                            -> refused
//   ENOENT, ENXIO, ENODEV (a unit that does not exist)                 -> no_such_unit
//   ENOSPC, EDQUOT (the medium is used up: out of paper)               -> out_of_paper
//   EIO, EPIPE                                                         -> write_fault
//   ENOMEDIUM (a disk is not ready)                                    -> not_ready
//   EMEDIUMTYPE (a medium the drive does not recognise)                -> unknown_medium
//   EAGAIN, ETIMEDOUT (another device not ready)                       -> timed_out
//   anything else                                                      -> other
// The sharing rule holds from DOS 3 on; this platform stands for a later version.
platform::DeviceFailure device_failure_of(int errno_value) {
  switch (errno_value) {
    case 0: return platform::DeviceFailure::none;
    case EBUSY:
    case ETXTBSY:
    case ENOLCK:
    case EACCES:
    case EPERM:
    case EROFS: return platform::DeviceFailure::refused;
    case ENOENT:
    case ENXIO:
    case ENODEV: return platform::DeviceFailure::no_such_unit;
    case ENOSPC:
    case EDQUOT: return platform::DeviceFailure::out_of_paper;
    case EIO:
    case EPIPE: return platform::DeviceFailure::write_fault;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return platform::DeviceFailure::not_ready;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return platform::DeviceFailure::unknown_medium;
#endif
    case EAGAIN:
    case ETIMEDOUT: return platform::DeviceFailure::timed_out;
    default: return platform::DeviceFailure::other;
  }
}

PosixStreams::PosixStreams(TerminalSession& session, const SelfPipe& signals,
                           const std::string& printer_path, std::function<void()> before_blocking,
                           ClosedStreams closed)
    : session_(session),
      signals_(signals),
      before_blocking_(std::move(before_blocking)),
      // A stream closed at start is no redirection: the console stands in for it.
      stdin_console_(session.is_open() && (is_our_terminal(STDIN_FILENO) || closed.input)),
      stdout_console_(session.is_open() && (is_our_terminal(STDOUT_FILENO) || closed.output)),
      input_way_(input_way(STDIN_FILENO)),
      printer_path_(printer_path.empty() ? std::string(kDefaultPrinter) : printer_path),
      printer_is_default_(printer_path.empty()),
      stdout_terminal_(!stdout_console_ && isatty(STDOUT_FILENO)),
      pending_output_(kOutputHeld) {
  const OutputWay way = output_way(STDOUT_FILENO);
  stdout_blocking_ = way.blocking;
  stdout_chunk_ = way.chunk;
}

PosixStreams::~PosixStreams() {
  flush_stdout();
  give_back_read_ahead();
  for (const int fd : peek_pipe_) {
    if (fd >= 0) ::close(fd);
  }
  if (printer_fd_ >= 0) ::close(printer_fd_);
}

std::optional<std::uint8_t> PosixStreams::read_stdin() {
  if (next_ == buffer_.size() && !refill()) return std::nullopt;
  return static_cast<std::uint8_t>(buffer_[next_++]);
}

// The output comes in short pieces; it is held here until the program is about to
// wait for anything (input, a key, a child) or ends, so that each byte costs no system call.
// To a terminal that is not the console (a file or pipe takes the bytes as they are), the
// bytes go as their glyphs: typed bytes and the environment's text come back as the screen
// would show them, never as the terminal's control sequences.
void PosixStreams::write_stdout(std::string_view bytes) {
  if (stdout_terminal_) {
    hold_stdout(pc::glyphs_for_terminal(bytes));
  } else {
    hold_stdout(bytes);
  }
}

// Into a buffer of a fixed size, so that the many short pieces of a redirected screen cost a
// copy each, and a write only when it is full.
void PosixStreams::hold_stdout(std::string_view bytes) {
  if (bytes.size() > pending_output_.size() - held_) flush_stdout();
  if (bytes.size() >= pending_output_.size()) {
    write_waiting(STDOUT_FILENO, bytes, &signals_, stdout_chunk_, stdout_blocking_);
    return;
  }
  std::memcpy(pending_output_.data() + held_, bytes.data(), bytes.size());
  held_ += bytes.size();
}

void PosixStreams::flush_stdout() {
  // Errors are ignored on purpose: a closed or full output must not end the program.
  // Standard output is the shell's own open file, so it keeps its blocking mode.
  write_waiting(STDOUT_FILENO, std::string_view(pending_output_.data(), held_), &signals_,
                stdout_chunk_, stdout_blocking_);
  held_ = 0;
}

// A write that a terminating signal cut short is no printer failure: the program ends.
platform::DeviceFailure PosixStreams::write_printer(std::string_view bytes) {
  if (printer_fd_ < 0) {
    if (const int failure = open_printer(); failure != 0) return device_failure_of(failure);
  }
  const WriteResult result =
      write_waiting(printer_fd_, bytes, &signals_, SIZE_MAX, Blocking::never);
  return device_failure_of(result.end == WriteResult::End::failed ? result.error : 0);
}

void PosixStreams::ring_bell() {
  if (session_.is_open()) session_.write_all("\a");
}

void PosixStreams::give_back_read_ahead() {
  if (input_way_ == InputWay::peek) {
    take_used();
    buffer_.clear();
    next_ = 0;
    return;
  }
  const auto unread = static_cast<off_t>(buffer_.size() - next_);
  if (unread > 0 && lseek(STDIN_FILENO, -unread, SEEK_CUR) >= 0) {
    buffer_.clear();
    next_ = 0;
  }
}

// What was looked at in the pipe is still in it: the bytes used of it are taken now. They are
// the pipe's first bytes (no one else reads it meanwhile: a child runs only after this), so
// reads of that many bytes take exactly them.
void PosixStreams::take_used() {
  std::array<char, PIPE_BUF> discarded{};
  for (std::size_t left = next_; left > 0;) {
    const ssize_t got = ::read(STDIN_FILENO, discarded.data(), std::min(left, discarded.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    left -= static_cast<std::size_t>(got);
  }
  buffer_.erase(0, next_);
  next_ = 0;
}

// The bytes the pipe holds, copied without taking them: false when it can't be looked at
// that way (then it is read a byte at a time), with `got` what was copied (0: its end).
bool PosixStreams::peek(ssize_t& got) {
  if (peek_pipe_[0] < 0 && ::pipe2(peek_pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  got = ::tee(STDIN_FILENO, peek_pipe_[1], kReadAhead, SPLICE_F_NONBLOCK);
  if (got <= 0) return !(got < 0 && errno == EINVAL);
  buffer_.resize(static_cast<std::size_t>(got));
  for (std::size_t copied = 0; copied < buffer_.size();) {
    const ssize_t part = ::read(peek_pipe_[0], buffer_.data() + copied, buffer_.size() - copied);
    if (part <= 0) return false;
    copied += static_cast<std::size_t>(part);
  }
  return true;
}

bool PosixStreams::refill() {
  flush_stdout();
  if (input_way_ == InputWay::peek) take_used();
  next_ = 0;
  for (;;) {
    // A blocking read would be restarted after SIGTERM or SIGHUP and go on waiting for
    // input that may never come: the signal's byte on the self-pipe ends the wait instead.
    if (pending_termination() != 0) {
      buffer_.clear();
      return false;
    }
    // So does a SIGINT, the Break key, which the reader's interruption check then takes.
    if (interrupt_pending()) {
      buffer_.clear();
      interrupted_ = true;
      return false;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.read_end(), POLLIN, 0}};
    int ready = ::poll(fds, 2, 0);
    if (ready == 0) {
      before_blocking_();
      ready = ::poll(fds, 2, -1);
    }
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0) {
      if (fds[1].revents & POLLIN) signals_.drain();
      if (fds[0].revents == 0 || interrupt_pending()) continue;
    }
    ssize_t got = 0;
    if (input_way_ == InputWay::peek) {
      if (peek(got)) {
        if (got > 0) return true;
        if (got < 0 && errno == EAGAIN) continue;
      } else {
        // Not a pipe tee(2) can look into after all: a byte at a time, as anything else.
        input_way_ = InputWay::by_byte;
        buffer_.clear();
        continue;
      }
    } else {
      buffer_.resize(input_way_ == InputWay::seek_back ? kReadAhead : 1);
      got = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
    }
    if (got > 0) {
      buffer_.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    buffer_.clear();
    return false;
  }
}

bool PosixStreams::take_interruption() { return std::exchange(interrupted_, false); }

// Opened without blocking, and kept so, so that a FIFO with no reader is a missing device
// rather than a hang, and a reader that stops leaves the writes waiting in poll. A printer
// named in the environment is the user's own choice and may be a link, a FIFO or a device.
int PosixStreams::open_printer() {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (!printer_is_default_) {
    printer_fd_ = ::open(printer_path_.c_str(), flags, 0644);
    return printer_fd_ < 0 ? errno : 0;
  }
  // The default file is one that anyone who can write the current directory could have
  // planted: only a regular file of the user's own, with no other name, is written. A link
  // (symbolic or hard), a FIFO (whose holder could take the echo and then stop reading), a
  // device, a folder or another user's file is refused, and nothing but a file is opened.
  struct stat found {};
  if (lstat(printer_path_.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) return EACCES;
  printer_fd_ = ::open(printer_path_.c_str(), flags | O_NOFOLLOW, 0644);
  if (printer_fd_ < 0) {
    // Planted between the look and the open: a link, a FIFO or a folder.
    return errno == ELOOP || errno == ENXIO || errno == EISDIR ? EACCES : errno;
  }
  struct stat opened {};
  if (fstat(printer_fd_, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink > 1 ||
      opened.st_uid != geteuid()) {
    ::close(printer_fd_);
    printer_fd_ = -1;
    return EACCES;
  }
  return 0;
}

}  // namespace gd::posix
