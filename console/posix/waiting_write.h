// Writes that wait for room without keeping the signals that end the program from ending it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/posix/signals.h"

namespace gd::posix {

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
// are left for the flow's next look (their wake-up is given back to the pipe). A descriptor
// that poll finds ready and that still takes nothing (EAGAIN) is tried again every few
// milliseconds, and fails with EAGAIN once it has taken nothing for a second. At most `chunk`
// bytes go in one write: a blocking pipe takes PIPE_BUF bytes without blocking once poll has
// found room.
WriteResult write_waiting(int fd, std::string_view bytes, const SelfPipe* signals,
                          std::size_t chunk = SIZE_MAX, Blocking blocking = Blocking::may_block);

}  // namespace gd::posix
