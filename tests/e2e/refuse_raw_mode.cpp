// A terminal that refuses raw mode, for the hostile-machine tests: loaded into the program
// with LD_PRELOAD, it fails every tcsetattr that would switch canonical input off with EIO,
// as the driver of a terminal that can't be set does; every other call goes through. With
// GAMEDAYS_RAW_MODE_TAKEN=N the first N such calls go through too: the terminal refuses only
// later (after a stop, say).
#include <dlfcn.h>
#include <termios.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  static const long taken = [] {
    const char* count = std::getenv("GAMEDAYS_RAW_MODE_TAKEN");
    return count != nullptr ? std::strtol(count, nullptr, 10) : 0L;
  }();
  static std::atomic<long> asked{0};
  if (settings != nullptr && (settings->c_lflag & ICANON) == 0 && ++asked > taken) {
    errno = EIO;
    return -1;
  }
  using Real = int (*)(int, int, const termios*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  return real(fd, when, settings);
}
