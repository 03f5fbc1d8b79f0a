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

// One write_waiting call: its waits for room, what they found on the signal pipe, and when
// the descriptor last took a byte.
class RoomWaiter {
 public:
  RoomWaiter(int fd, const SelfPipe* signals, std::size_t chunk, Blocking blocking)
      : fd_(fd),
        signals_(signals),
        chunk_(chunk),
        blocking_(blocking),
        try_first_(blocking == Blocking::never) {}

  // One write once poll has found room (or at once, where the descriptor never blocks and
  // was not full); -1 with errno where poll or the write failed, where the descriptor took
  // nothing for too long though poll found it ready, or (`dropped`) where there is no room
  // at once while the program ends.
  ssize_t write_some(std::string_view rest) {
    for (;;) {
      const bool polled = !try_first_;
      if (polled) {
        const Room room = wait_for_room();
        if (room == Room::failed) return -1;
        if (room == Room::none_while_ending) return drop();
        if (room == Room::not_yet) continue;
      }
      const ssize_t written = ::write(fd_, rest.data(), std::min(rest.size(), chunk_));
      // Without room, the next try waits for it in poll.
      try_first_ = blocking_ == Blocking::never && written > 0;
      if (written > 0) last_progress_ = Clock::now();
      if (!(written < 0 && errno == EAGAIN)) return written;
      if (!polled) continue;
      // Ready, and still no room: a signal that ends the program ends the wait at once.
      if (pending_termination() != 0) return drop();
      if (Clock::now() - last_progress_ >= kNoProgressBound) {
        errno = EAGAIN;
        return -1;
      }
      pause();
    }
  }

  bool woken() const { return woken_; }
  bool dropped() const { return dropped_; }

 private:
  enum class Room { ready, not_yet, none_while_ending, failed };

  // Waits in poll for room together with the signal pipe; once the program is ending, only
  // looks whether there is room now.
  Room wait_for_room() {
    const bool ending = pending_termination() != 0;
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {signal_end(), POLLIN, 0}};
    const int ready = ::poll(fds, ending ? 1 : 2, ending ? 0 : -1);
    if (ready < 0) return errno == EINTR ? Room::not_yet : Room::failed;
    if (ready == 0) return Room::none_while_ending;
    if (fds[1].revents & POLLIN) take_wake_up();
    return fds[0].revents == 0 ? Room::not_yet : Room::ready;
  }

  // Waits for the signal pipe alone, briefly.
  void pause() {
    pollfd wake{signal_end(), POLLIN, 0};
    if (::poll(&wake, 1, kRetryPauseMs) > 0 && (wake.revents & POLLIN) != 0) take_wake_up();
  }

  void take_wake_up() {
    signals_->drain();
    woken_ = true;
  }

  ssize_t drop() {
    dropped_ = true;
    errno = EAGAIN;
    return -1;
  }

  int signal_end() const { return signals_ ? signals_->read_end() : -1; }

  int fd_;
  const SelfPipe* signals_;
  std::size_t chunk_;
  Blocking blocking_;
  bool try_first_;
  bool woken_ = false;
  bool dropped_ = false;
  Clock::time_point last_progress_ = Clock::now();
};

}  // namespace

WriteResult write_waiting(int fd, std::string_view bytes, const SelfPipe* signals,
                          std::size_t chunk, Blocking blocking) {
  RoomWaiter waiter(fd, signals, chunk, blocking);
  const int error =
      fd::write_all(bytes, [&waiter](std::string_view rest) { return waiter.write_some(rest); });
  if (waiter.woken()) signals->wake();
  if (error == 0) return {};
  return {waiter.dropped() ? WriteResult::End::dropped : WriteResult::End::failed, error};
}

}  // namespace gd::posix
