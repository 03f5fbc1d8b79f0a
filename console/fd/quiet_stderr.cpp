#include "console/fd/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace gd::fd {
namespace {

std::mutex quiet_lock;
int quiet_count = 0;  // under quiet_lock
// Never closed once made: a reader on another thread may be about to write to it.
std::atomic<int> given{STDERR_FILENO};

}  // namespace

QuietStandardError::QuietStandardError() {
  const std::lock_guard hold(quiet_lock);
  if (quiet_count++ > 0) return;
  if (given.load() == STDERR_FILENO) {
    const int copy = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // Without a copy the program's own lines would go where the library's do: stay loud.
    if (copy < 0) return;
    given.store(copy);
  }
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

QuietStandardError::~QuietStandardError() {
  const std::lock_guard hold(quiet_lock);
  if (--quiet_count > 0 || given.load() == STDERR_FILENO) return;
  ::dup2(given.load(), STDERR_FILENO);
}

int given_standard_error() { return given.load(); }

}  // namespace gd::fd
