#include "console/posix/waiting_write.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "console/fd/write_all.h"
#include "console/posix/signals.h"

namespace gd::posix {
namespace {

using Clock = std::chrono::steady_clock;

// A descriptor that poll finds ready and that still takes nothing (EAGAIN, again and again)
// has this long from the last byte it took before the write counts as failed, as a terminal
// that hung up does: it would otherwise hold the program in this loop for good.
constexpr std::chrono::milliseconds kNoProgressBound{1000};
// Between such tries the write waits on the signal pipe alone, so that it neither spins a core
// nor misses a signal.
constexpr int kRetryPauseMs = 10;

}  // namespace

WriteResult write_waiting(int fd, std::string_view bytes, const SelfPipe* signals,
                          std::size_t chunk, Blocking blocking) {
  bool woken = false;
  bool dropped = false;
  bool try_first = blocking == Blocking::never;
  Clock::time_point last_progress = Clock::now();
  // Waits for the signal pipe alone, briefly; true when a byte was there.
  const auto pause = [&] {
    pollfd wake{signals ? signals->read_end() : -1, POLLIN, 0};
    if (::poll(&wake, 1, kRetryPauseMs) > 0 && (wake.revents & POLLIN) != 0) {
      signals->drain();
      woken = true;
    }
  };
  // One write once poll has found room (or at once, where the descriptor never blocks and
  // was not full); -1 with errno where poll or the write failed, where the descriptor took
  // nothing for too long though poll found it ready, or (`dropped`) where there is no room
  // at once while the program ends.
  const auto write_some = [&](std::string_view rest) -> ssize_t {
    for (;;) {
      const bool polled = !try_first;
      if (polled) {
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
      if (written > 0) last_progress = Clock::now();
      if (!(written < 0 && errno == EAGAIN)) return written;
      if (!polled) continue;
      // Ready, and still no room: a signal that ends the program ends the wait at once.
      if (pending_termination() != 0) {
        dropped = true;
        errno = EAGAIN;
        return -1;
      }
      if (Clock::now() - last_progress >= kNoProgressBound) {
        errno = EAGAIN;
        return -1;
      }
      pause();
    }
  };
  const int error = fd::write_all(bytes, write_some);
  if (woken) signals->wake();
  if (error == 0) return {};
  return {dropped ? WriteResult::End::dropped : WriteResult::End::failed, error};
}

}  // namespace gd::posix
