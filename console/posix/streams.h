// Standard input and output, the printer and the bell of a POSIX process: the platform's
// `Streams`. Standard output is held until the program is about to wait; standard input is
// read ahead only where what the menu did not use stays there for a child.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform/platform.h"
#include "console/posix/posix_terminal.h"
#include "console/posix/signals.h"
#include "console/posix/waiting_write.h"

namespace gd::posix {

// Which of the standard streams were closed when the program started.
struct ClosedStreams {
  bool input = false;
  bool output = false;
};

// Points each closed standard descriptor (0, 1, 2) at /dev/null. Called first thing in
// `main`, before anything is opened: a pipe or file opened later would otherwise take the
// number (a self-pipe on 1 would have every write wait for its own reads).
ClosedStreams point_closed_standard_streams_at_null();

// The device failure that `errno_value` stands for, tested in the order a PC tests its device
// failures (see the table in streams.cpp).
platform::DeviceFailure device_failure_of(int errno_value);

class PosixStreams final : public platform::Streams {
 public:
  // `before_blocking` shows what is held for the screen when a read must wait for input.
  // An empty `printer_path` is the default printer file. A stream `closed` at start is read
  // or written as the console, where there is one.
  PosixStreams(TerminalSession& session, const SelfPipe& signals, const std::string& printer_path,
               std::function<void()> before_blocking, ClosedStreams closed = {});
  ~PosixStreams() override;
  PosixStreams(const PosixStreams&) = delete;
  PosixStreams& operator=(const PosixStreams&) = delete;

  bool stdin_is_console() const override { return stdin_console_; }
  bool stdout_is_console() const override { return stdout_console_; }
  std::optional<std::uint8_t> read_stdin() override;
  bool take_interruption() override;
  void write_stdout(std::string_view bytes) override;
  platform::DeviceFailure write_printer(std::string_view bytes) override;
  void ring_bell() override;

  // Writes what standard output holds.
  void flush_stdout();
  // A child shares standard input with the menu, and a program after it: what was read ahead
  // goes back to the file, and what was used of a pipe is taken from it.
  void give_back_read_ahead();

  enum class InputWay { by_byte, seek_back, peek };

 private:
  void hold_stdout(std::string_view bytes);
  bool refill();
  void take_used();
  bool peek(ssize_t& got);
  int open_printer();

  TerminalSession& session_;
  const SelfPipe& signals_;
  std::function<void()> before_blocking_;
  const bool stdin_console_;
  const bool stdout_console_;
  InputWay input_way_;
  std::array<int, 2> peek_pipe_{-1, -1};  // the copy of what standard input's pipe holds
  std::string printer_path_;
  bool printer_is_default_;
  const bool stdout_terminal_;
  Blocking stdout_blocking_ = Blocking::may_block;
  std::size_t stdout_chunk_ = SIZE_MAX;
  int printer_fd_ = -1;
  std::string buffer_;
  std::size_t next_ = 0;
  bool interrupted_ = false;
  std::vector<char> pending_output_;  // held for standard output: its first held_ bytes
  std::size_t held_ = 0;
};

}  // namespace gd::posix
