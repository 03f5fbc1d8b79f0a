// Decimal text to double, correctly rounded: the one conversion that the C++ libraries of the
// platforms offer by different means.
#pragma once

#include <string_view>

namespace gd::platform {

struct DecimalValue {
  double value = 0.0;
  bool out_of_range = false;  // the value is beyond the range of double, or below its least
};

// `text` is digits, 'e' and a signed or unsigned exponent ("123e-4"), and nothing else.
DecimalValue decimal_to_double(std::string_view text);

}  // namespace gd::platform
