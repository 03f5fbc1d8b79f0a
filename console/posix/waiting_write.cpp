#include "console/posix/waiting_write.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/fd/write_all.h"
#include "console/posix/signals.h"

namespace gd::posix {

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

}  // namespace gd::posix
