// The menu in a web page: the same flow and console services as on the terminal.
#include "app/menu.h"
#include "web/web_platform.h"

int main() {
  auto web = gd::web::make_web_platform();
  gd::platform::Platform platform = web->services();
  const int exit_code = gd::lifecycle::run_program(platform, gd::app::run_flow);
  gd::web::report_end(exit_code);
  return exit_code;
}
