#include <unistd.h>

#include "app/menu.h"
#include "console/platform/posix.h"

int main(int, char**) {
  auto posix = gd::platform::make_posix_platform(environ);
  gd::platform::Platform platform = posix->services();
  return gd::lifecycle::run_program(platform, gd::app::run_flow);
}
