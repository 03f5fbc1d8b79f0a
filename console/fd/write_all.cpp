/*
 * Runs the header's retry loop with write(2) on one descriptor.
 */
#include "console/fd/write_all.h"

#include <unistd.h>

namespace gd::fd {

int write_all(int fd, std::string_view bytes) {
  // The string_view first argument selects the template, so this never recurses.
  return write_all(bytes,
                   [fd](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

}  // namespace gd::fd
