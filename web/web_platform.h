// The platform in a web page: the canvas as display, the page's key events as keyboard, Web
// Audio as speaker, a download as printer, the query string as environment, and the team
// programs' pages run inside the page in place of the command interpreter.
#pragma once

#include <memory>

#include "console/platform/platform.h"

namespace gd::web {

class WebPlatform {
 public:
  virtual ~WebPlatform() = default;
  virtual platform::Platform services() = 0;
};

std::unique_ptr<WebPlatform> make_web_platform();

// Tells the page that the program ended with `exit_code`.
void report_end(int exit_code);

}  // namespace gd::web
