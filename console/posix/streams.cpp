#include "console/posix/streams.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/pc/cp437.h"

namespace gd::platform {
namespace {

constexpr std::size_t kOutputHeld = 65536;  // standard output held before it is written
constexpr std::size_t kReadAhead = 4096;   // standard input read at once where it can go back
constexpr std::string_view kDefaultPrinter = "GAMEDAYS.PRN";

// Standard input is read ahead only where what was read can be given back before a child
// runs (a file); a pipe or a terminal is read one byte at a time, as the PC's system did,
// so that the bytes the menu did not take are still there for the team program.
bool can_go_back(int fd) { return lseek(fd, 0, SEEK_CUR) >= 0; }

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
DeviceFailure device_failure_of(int errno_value) {
  switch (errno_value) {
    case 0: return DeviceFailure::none;
    case EBUSY:
    case ETXTBSY:
    case ENOLCK:
    case EACCES:
    case EPERM:
    case EROFS: return DeviceFailure::refused;
    case ENOENT:
    case ENXIO:
    case ENODEV: return DeviceFailure::no_such_unit;
    case ENOSPC:
    case EDQUOT: return DeviceFailure::out_of_paper;
    case EIO:
    case EPIPE: return DeviceFailure::write_fault;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return DeviceFailure::not_ready;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return DeviceFailure::unknown_medium;
#endif
    case EAGAIN:
    case ETIMEDOUT: return DeviceFailure::timed_out;
    default: return DeviceFailure::other;
  }
}

PosixStreams::PosixStreams(TerminalSession& session, const SelfPipe& signals,
                           const std::string& printer_path, std::function<void()> before_blocking)
    : session_(session),
      signals_(signals),
      before_blocking_(std::move(before_blocking)),
      stdin_console_(session.is_open() && is_our_terminal(STDIN_FILENO)),
      stdout_console_(session.is_open() && is_our_terminal(STDOUT_FILENO)),
      read_size_(can_go_back(STDIN_FILENO) ? kReadAhead : 1),
      printer_path_(printer_path.empty() ? std::string(kDefaultPrinter) : printer_path),
      printer_is_default_(printer_path.empty()),
      stdout_terminal_(!stdout_console_ && isatty(STDOUT_FILENO)) {
  const OutputWay way = output_way(STDOUT_FILENO);
  stdout_blocking_ = way.blocking;
  stdout_chunk_ = way.chunk;
}

PosixStreams::~PosixStreams() {
  flush_stdout();
  if (printer_fd_ >= 0) ::close(printer_fd_);
}

std::optional<std::uint8_t> PosixStreams::read_stdin() {
  if (next_ == buffer_.size() && !refill()) return std::nullopt;
  return static_cast<std::uint8_t>(buffer_[next_++]);
}

// The output is written a byte at a time; it is held here until the program is about to
// wait for anything (input, a key, a child) or ends, so that each byte costs no system call.
// To a terminal that is not the console (a file or pipe takes the bytes as they are), the
// bytes go as their glyphs: typed bytes and the environment's text come back as the screen
// would show them, never as the terminal's control sequences.
void PosixStreams::write_stdout(std::string_view bytes) {
  if (stdout_terminal_) {
    pending_output_.append(glyphs_for_terminal(bytes));
  } else {
    pending_output_.append(bytes);
  }
  if (pending_output_.size() >= kOutputHeld) flush_stdout();
}

void PosixStreams::flush_stdout() {
  // Errors are ignored on purpose: a closed or full output must not end the program.
  // Standard output is the shell's own open file, so it keeps its blocking mode.
  write_waiting(STDOUT_FILENO, pending_output_, &signals_, stdout_chunk_, stdout_blocking_);
  pending_output_.clear();
}

// A write that a terminating signal cut short is no printer failure: the program ends.
DeviceFailure PosixStreams::write_printer(std::string_view bytes) {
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
  const auto unread = static_cast<off_t>(buffer_.size() - next_);
  if (unread > 0 && lseek(STDIN_FILENO, -unread, SEEK_CUR) >= 0) {
    buffer_.clear();
    next_ = 0;
  }
}

bool PosixStreams::refill() {
  flush_stdout();
  buffer_.resize(read_size_);
  next_ = 0;
  for (;;) {
    // A blocking read would be restarted after SIGTERM or SIGHUP and go on waiting for
    // input that may never come: the signal's byte on the self-pipe ends the wait instead.
    if (pending_termination() != 0) {
      buffer_.clear();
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
      if (fds[0].revents == 0) continue;
    }
    const ssize_t got = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
    if (got > 0) {
      buffer_.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    buffer_.clear();
    return false;
  }
}

// Opened without blocking, and kept so, so that a FIFO with no reader is a missing device
// rather than a hang, and a reader that stops leaves the writes waiting in poll. The
// default file is one that anyone who can write the current directory could have planted:
// a link there (symbolic or hard) is refused, never written through. A printer named in
// the environment is the user's own choice and may be a link or a device.
int PosixStreams::open_printer() {
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  printer_fd_ =
      ::open(printer_path_.c_str(), printer_is_default_ ? flags | O_NOFOLLOW : flags, 0644);
  if (printer_fd_ < 0) return printer_is_default_ && errno == ELOOP ? EACCES : errno;
  struct stat opened {};
  if (printer_is_default_ && fstat(printer_fd_, &opened) == 0 && S_ISREG(opened.st_mode) &&
      opened.st_nlink > 1) {
    ::close(printer_fd_);
    printer_fd_ = -1;
    return EACCES;
  }
  return 0;
}

}  // namespace gd::platform
