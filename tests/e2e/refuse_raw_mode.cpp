// A terminal that refuses raw mode, for the hostile-machine tests: loaded into the program
// with LD_PRELOAD, it fails every tcsetattr that would switch canonical input off with EIO,
// as the driver of a terminal that can't be set does; every other call goes through.
#include <dlfcn.h>
#include <termios.h>

#include <cerrno>

extern "C" int tcsetattr(int fd, int when, const termios* settings) {
  if (settings != nullptr && (settings->c_lflag & ICANON) == 0) {
    errno = EIO;
    return -1;
  }
  using Real = int (*)(int, int, const termios*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  return real(fd, when, settings);
}
