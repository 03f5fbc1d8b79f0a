// The one write path of the terminal, standard output and the printer, on real descriptors:
// outputs that fail, that never take a byte, and signals that come while a write waits. Each
// case writes in a child process of its own, since the signal flags are the process's; the
// test waits for its answer in poll, bounded, never in a sleep.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/posix/signals.h"
#include "console/posix/waiting_write.h"

namespace gd::posix {
namespace {

constexpr int kAnswerTimeoutMs = 5000;

struct Outcome {
  WriteResult::End end = WriteResult::End::all;
  int error = 0;
  bool woken_again = false;  // the signal pipe had a byte again after the write
};

// Runs `prepare` (which returns the descriptor to write) and then one write_waiting of
// `bytes` in a child with the program's signal handlers; `while_waiting` runs in the parent
// once the child is about to write. Returns the child's outcome.
std::optional<Outcome> write_in_child(const std::function<int()>& prepare, std::size_t bytes,
                                      const std::function<void(pid_t)>& while_waiting,
                                      std::size_t chunk = SIZE_MAX,
                                      Blocking blocking = Blocking::may_block) {
  int ready[2];
  int answer[2];
  if (pipe(ready) != 0 || pipe(answer) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    ::close(ready[0]);
    ::close(answer[0]);
    SelfPipe signals;
    install_signal_handlers(signals);
    const int fd = prepare();
    const std::string text(bytes, 'x');
    [[maybe_unused]] ssize_t ignored = ::write(ready[1], "r", 1);
    const WriteResult result = write_waiting(fd, text, &signals, chunk, blocking);
    pollfd again{signals.read_end(), POLLIN, 0};
    const Outcome outcome{result.end, result.error, ::poll(&again, 1, 0) == 1};
    ignored = ::write(answer[1], &outcome, sizeof outcome);
    _exit(0);
  }
  ::close(ready[1]);
  ::close(answer[1]);
  char byte = 0;
  const bool started = ::read(ready[0], &byte, 1) == 1;
  if (started) while_waiting(child);
  std::optional<Outcome> outcome;
  pollfd in{answer[0], POLLIN, 0};
  Outcome got;
  if (started && ::poll(&in, 1, kAnswerTimeoutMs) == 1 &&
      ::read(answer[0], &got, sizeof got) == sizeof got) {
    outcome = got;
  }
  if (!outcome) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(answer[0]);
  return outcome;
}

// A pipe that no one ever reads, filled up first; `blocking` as a shell's standard output is.
int full_pipe(bool blocking) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const std::string fill(65536, 'f');
  while (::write(ends[1], fill.data(), fill.size()) > 0) {
  }
  if (blocking) fcntl(ends[1], F_SETFL, 0);
  return ends[1];  // the read end stays open and unread
}

TEST(WriteWaiting, OutputsThatFailOrStopReading) {
  struct Case {
    std::string name;
    std::function<int()> prepare;
    std::function<void(pid_t)> while_waiting;
    std::size_t chunk;
    WriteResult::End end;
    int error;
    bool woken_again;
    bool blocks = false;  // the descriptor blocks: it is never written before poll finds room
  };
  auto nothing = [](pid_t) {};
  auto terminate = [](pid_t child) { ::kill(child, SIGTERM); };
  // Signals that only record come first: the write goes on waiting through them. Every
  // signal's wake-up is there again for the flow's next wait.
  auto storm_then_hang_up = [](pid_t child) {
    for (int i = 0; i < 50; ++i) ::kill(child, i % 2 == 0 ? SIGWINCH : SIGINT);
    ::kill(child, SIGHUP);
  };
  // clang-format off
  const Case cases[] = {
      {"a pipe never read, without blocking", [] { return full_pipe(false); }, terminate, SIZE_MAX,
       WriteResult::End::dropped, EAGAIN, true},
      {"a pipe never read, blocking", [] { return full_pipe(true); }, terminate, PIPE_BUF,
       WriteResult::End::dropped, EAGAIN, true, true},
      {"a pipe never read, signals, then SIGHUP", [] { return full_pipe(false); }, storm_then_hang_up,
       SIZE_MAX, WriteResult::End::dropped, EAGAIN, true},
      {"a full device", [] { return ::open("/dev/full", O_WRONLY); }, nothing, SIZE_MAX,
       WriteResult::End::failed, ENOSPC, false},
      {"a pipe whose reader is gone",
       [] {
         int ends[2];
         if (pipe(ends) != 0) return -1;
         ::close(ends[0]);
         return ends[1];
       },
       nothing, SIZE_MAX, WriteResult::End::failed, EPIPE, false},
      {"a file at its size limit",
       [] {
         char path[] = "/tmp/gamedays-writes-XXXXXX";
         const int fd = ::mkstemp(path);
         ::unlink(path);
         const rlimit none{0, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &none);
         return fd;
       },
       nothing, SIZE_MAX, WriteResult::End::failed, EFBIG, false},
      {"a file", [] { return ::open("/dev/null", O_WRONLY); }, nothing, 7, WriteResult::End::all, 0, false},
  };
  // clang-format on
  // A descriptor that never blocks ends the same whether it is written first or only once
  // poll has found room.
  for (const Case& c : cases) {
    for (const Blocking blocking : {Blocking::may_block, Blocking::never}) {
      if (c.blocks && blocking == Blocking::never) continue;
      SCOPED_TRACE(c.name + (blocking == Blocking::never ? ", written first" : ", polled first"));
      const auto outcome = write_in_child(c.prepare, 100000, c.while_waiting, c.chunk, blocking);
      ASSERT_TRUE(outcome.has_value()) << "the write never ended";
      EXPECT_EQ(outcome->end, c.end);
      EXPECT_EQ(outcome->error, c.error);
      EXPECT_EQ(outcome->woken_again, c.woken_again);
    }
  }
}

// Once the program ends on a signal, what can be written still is: only the rest is dropped.
TEST(WriteWaiting, AfterATerminatingSignalWhatFitsIsStillWritten) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const auto outcome = write_in_child(
      [&] {
        ::close(ends[0]);
        ::raise(SIGTERM);
        return ends[1];
      },
      1000, [](pid_t) {});
  ::close(ends[1]);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->end, WriteResult::End::all);
  std::string got(2000, '\0');
  const ssize_t n = ::read(ends[0], got.data(), got.size());
  EXPECT_EQ(n, 1000);
  ::close(ends[0]);
}

}  // namespace
}  // namespace gd::posix
