// How a write to a device failed, in the terms of the PC's device errors: what the platform
// reports and the console turns into its run-time error.
#pragma once

#include <cstdint>

namespace gd::platform {

enum class DeviceFailure : std::uint8_t {
  none,
  refused,       // a sharing or lock violation, no permission, a write-protected medium
  no_such_unit,  // a unit that does not exist
  out_of_paper,  // the medium is used up
  write_fault,
  not_ready,       // a disk not ready: no medium in the drive
  unknown_medium,  // a medium the drive does not recognise
  timed_out,       // another device not ready
  other,
};

}  // namespace gd::platform
