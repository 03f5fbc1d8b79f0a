// A terminal that takes no byte though poll says it has room, for the hostile-machine tests:
// loaded into the program with LD_PRELOAD, it fails every write to a terminal with EAGAIN for
// as long as the file GAMEDAYS_STUCK_WRITES names exists; every other write goes through.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  using Real = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "write"));
  static const char* const trigger = std::getenv("GAMEDAYS_STUCK_WRITES");
  const int saved_errno = errno;
  const bool stuck = trigger != nullptr && isatty(fd) != 0 && access(trigger, F_OK) == 0;
  errno = saved_errno;
  if (stuck) {
    errno = EAGAIN;
    return -1;
  }
  return real(fd, bytes, size);
}
