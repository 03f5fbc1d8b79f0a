/*
 * Asks the system for the soft stack limit, the one in force, not the hard maximum.
 */
#include "console/platform/process_limits.h"

#include <sys/resource.h>

namespace gd::platform {

std::optional<std::uint64_t> stack_limit_bytes() {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(stack.rlim_cur);
}

}  // namespace gd::platform
