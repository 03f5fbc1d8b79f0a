#include "console/posix/fatal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

namespace gd::posix {
namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The program's resets are a few dozen bytes.
constexpr std::size_t kResetRoom = 512;
// A stack that overflowed has no room left for the handler: it runs on a stack of its own.
constexpr std::size_t kHandlerStack = std::size_t{64} * 1024;

// What the handler reads, fixed in size so that arming allocates nothing the handler follows.
struct Restore {
  int fd = -1;
  termios found{};
  std::array<char, kResetRoom> reset{};
  std::size_t reset_size = 0;
};

// The process's own, as the signal dispositions are: only a handler needs these globals.
Restore fatal_restore;
std::atomic<bool> armed{false};
std::atomic<bool> installed{false};
std::array<struct sigaction, kFatalSignals.size()> found_actions{};
alignas(16) std::array<char, kHandlerStack> handler_stack{};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only use lock-free atomics");

// Only calls that POSIX lists as async-signal-safe (write, tcsetattr, sigaction, raise).
void give_terminal_back() {
  // Once: a second signal, or one in another thread, finds the terminal back already.
  if (!armed.exchange(false)) return;
  // The descriptor does not block: what the terminal can't take now is dropped, and the
  // settings go back all the same.
  std::size_t done = 0;
  while (done < fatal_restore.reset_size) {
    const ssize_t written = ::write(fatal_restore.fd, fatal_restore.reset.data() + done,
                                    fatal_restore.reset_size - done);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  ::tcsetattr(fatal_restore.fd, TCSANOW, &fatal_restore.found);
}

const struct sigaction* found_action(int signo) {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signo) return &found_actions[i];
  }
  return nullptr;
}

void on_fatal_signal(int signo, siginfo_t* info, void* context) {
  give_terminal_back();
  // A fault of the kernel's (si_code above 0; a kill, raise or abort has 0 or less) goes on to
  // the handler found before ours, a sanitizer's that reports it, say.
  const struct sigaction* found = found_action(signo);
  if (found != nullptr && info != nullptr && info->si_code > 0) {
    if ((found->sa_flags & SA_SIGINFO) != 0 && found->sa_sigaction != nullptr) {
      found->sa_sigaction(signo, info, context);
    } else if ((found->sa_flags & SA_SIGINFO) == 0 && found->sa_handler != SIG_DFL &&
               found->sa_handler != SIG_IGN) {
      found->sa_handler(signo);
    }
  }
  // The default action, so that the process ends by this signal: the raise waits until the
  // handler returns (the signal is blocked meanwhile), and a fault comes again at once.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signo, &fallback, nullptr);
  raise(signo);
}

}  // namespace

void arm_fatal_signal_restore(int fd, const termios& found, std::string_view reset) {
  armed.store(false);
  fatal_restore.fd = fd;
  fatal_restore.found = found;
  // What does not fit is left out from the start of the sequence that would be cut.
  std::size_t size = reset.size();
  if (size > kResetRoom) {
    const std::size_t cut = reset.substr(0, kResetRoom).rfind('\x1b');
    size = cut == std::string_view::npos ? 0 : cut;
  }
  std::copy_n(reset.data(), size, fatal_restore.reset.data());
  fatal_restore.reset_size = size;
  armed.store(true);
}

void disarm_fatal_signal_restore() { armed.store(false); }

void install_fatal_signal_handlers() {
  if (installed.exchange(true)) return;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t own{};
    own.ss_sp = handler_stack.data();
    own.ss_size = handler_stack.size();
    sigaltstack(&own, nullptr);
  }
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(kFatalSignals[i], &action, &found_actions[i]);
  }
}

}  // namespace gd::posix
