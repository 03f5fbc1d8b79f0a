#include "console/platform/decimal.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace gd::platform {

DecimalValue decimal_to_double(std::string_view text) {
  DecimalValue result;
#ifdef __EMSCRIPTEN__
  // Its libc++ has no floating-point from_chars; its C library's strtod rounds correctly
  // too, and wants the text ended by a NUL.
  const std::string terminated(text);
  errno = 0;
  result.value = std::strtod(terminated.c_str(), nullptr);
  result.out_of_range = errno == ERANGE;
#else
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), result.value);
  static_cast<void>(ptr);
  result.out_of_range = error == std::errc::result_out_of_range;
#endif
  return result;
}

}  // namespace gd::platform
