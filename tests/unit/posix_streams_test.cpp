// The device failures of the print echo on POSIX: each errno as the kind of PC device error
// it stands for.
#include <gtest/gtest.h>

#include <cerrno>

#include "console/posix/streams.h"

namespace gd {
namespace {

// Feeds a table of errno values straight to device_failure_of, so no device or open descriptor is
// needed, and compares each result with the failure kind listed beside it.
TEST(PosixStreams, EachErrnoIsTheDeviceFailureOfItsKind) {
  using platform::DeviceFailure;
  struct Case {
    int errno_value;
    DeviceFailure failure;
  };
  // Zero must map to none, so a write without an error reports no failure. Several errnos may
  // share one kind: ENOSPC and EDQUOT both give out_of_paper. ENOMEDIUM and EMEDIUMTYPE are Linux
  // names, not POSIX ones.
  const Case cases[] = {
      {0, DeviceFailure::none},
      {EBUSY, DeviceFailure::refused},
      {ETXTBSY, DeviceFailure::refused},
      {ENOLCK, DeviceFailure::refused},
      {EACCES, DeviceFailure::refused},
      {EPERM, DeviceFailure::refused},
      {EROFS, DeviceFailure::refused},
      {ENOENT, DeviceFailure::no_such_unit},
      {ENXIO, DeviceFailure::no_such_unit},
      {ENODEV, DeviceFailure::no_such_unit},
      {ENOSPC, DeviceFailure::out_of_paper},
      {EDQUOT, DeviceFailure::out_of_paper},
      {EIO, DeviceFailure::write_fault},
      {EPIPE, DeviceFailure::write_fault},
      {ENOMEDIUM, DeviceFailure::not_ready},
      {EMEDIUMTYPE, DeviceFailure::unknown_medium},
      {EAGAIN, DeviceFailure::timed_out},
      {ETIMEDOUT, DeviceFailure::timed_out},
      {EISDIR, DeviceFailure::other},
      {EFBIG, DeviceFailure::other},
      {EINVAL, DeviceFailure::other},
      {EBADF, DeviceFailure::other},
  };
  for (const Case& c : cases) {
    // Names the errno in a failure message, as the comparison below shows only the two kinds.
    SCOPED_TRACE(c.errno_value);
    EXPECT_EQ(posix::device_failure_of(c.errno_value), c.failure);
  }
}

}  // namespace
}  // namespace gd
