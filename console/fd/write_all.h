// Writing the whole of a text to a descriptor: the one loop over partial writes and EINTR,
// whatever the write (write(2), pwrite(2) at an offset, a write that first waits for room).
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace gd::fd {

// Calls `write_some(rest)`, which writes as write(2) does (the bytes written, or -1 with
// errno), until all of `bytes` is written: again with the rest after a partial write, again
// after EINTR. Returns 0 once all is written, else the errno of the write that failed (EIO
// for one that wrote nothing).
template <typename WriteSome>
int write_all(std::string_view bytes, WriteSome&& write_some) {
  while (!bytes.empty()) {
    const ssize_t written = write_some(bytes);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (!(written < 0 && errno == EINTR)) {
      return written < 0 ? errno : EIO;
    }
  }
  return 0;
}

// With write(2) to `fd`, which blocks for room as its descriptor does.
int write_all(int fd, std::string_view bytes);

}  // namespace gd::fd
