// What the system grants this process, for the start-up's checks.
#pragma once

#include <cstdint>
#include <optional>

namespace gd::platform {

// The limit of the stack's size in bytes; none where it is unlimited or can't be told.
std::optional<std::uint64_t> stack_limit_bytes();

}  // namespace gd::platform
