// The number syntax: one single-precision number read from the start of an entered line.
//
// The reading is lenient the way the entry prompt always was: blanks inside a decimal number are
// ignored, a line without digits reads as zero, an exponent letter needs no digits. A number is
// first held in double precision together with two whole-number classes (32-bit and 16-bit),
// which only the type suffixes "%" and "&" look at; the double is then rounded to single.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "console/entry/entry.h"
#include "console/platform/decimal.h"

namespace gd::entry {
namespace {

// Digits after the 18th significant one are read as zeros (they still scale the value).
constexpr std::size_t kSignificantDigits = 18;
constexpr int kDecimalRadix = 10;
constexpr unsigned kOctalRadix = 8;
constexpr unsigned kHexRadix = 16;
// Room for "e" and the scale in decimal: a sign and up to 19 digits, with some to spare.
constexpr std::size_t kScaleCharacters = 24;
// An exponent this large already makes any mantissa overflow or vanish in double precision, so
// further exponent digits only need to keep it saturated, never to grow an int past its range.
constexpr std::int64_t kExponentLimit = 1'000'000'000;
// The power of ten handed to the conversion: 18 digits times 10^100000 is far past double range
// either way, and a short exponent keeps the conversion's buffer small.
constexpr std::int64_t kScaleLimit = 100'000;
// Whole-number digits are only compared against the 32-bit range; this much is enough to know
// that they left it.
constexpr std::uint64_t kWholeLimit = std::uint64_t{1} << 32;

constexpr std::uint64_t kLongMagnitudeMax = 2'147'483'647;
constexpr std::uint64_t kShortMagnitudeMax = 32'767;
// Half a unit in the last place above the largest single: from here on the rounding reaches
// infinity (the largest single has an odd mantissa, so the tie goes up as well).
constexpr double kSingleOverflowEdge = 0x1.ffffffp127;

// A number read up to its end, before any suffix.
struct Reading {
  double value = 0.0;     // may be infinite: a decimal past double range
  bool is_long = false;   // a 32-bit whole number
  bool is_short = false;  // a 16-bit whole number
  std::size_t next = 0;   // first character after the number
};

// What the decimal form collects while it reads.
struct DecimalNumber {
  bool negative = false;
  bool any_digit = false;
  bool point = false;
  bool exponent_letter = false;
  std::array<char, kSignificantDigits> significant{};
  std::size_t significant_count = 0;
  std::int64_t leading_fraction_zeros = 0;  // zeros after the point before the first significant
  std::int64_t fraction_used = 0;           // significant digits kept after the point
  std::int64_t dropped_whole = 0;           // significant digits past the 18th before the point
  std::uint64_t whole_value = 0;            // all digits as a whole number, saturated
  bool exponent_negative = false;
  std::int64_t exponent = 0;  // saturated at kExponentLimit
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Inside a decimal number a carriage return is passed over as well.
bool is_decimal_blank(char c) { return is_blank(c) || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_sign(char c) { return c == '+' || c == '-'; }

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::size_t skip_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  return pos;
}

std::size_t skip_decimal_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_decimal_blank(text[pos])) ++pos;
  return pos;
}

void add_mantissa_digit(DecimalNumber& number, int digit) {
  number.any_digit = true;
  if (!number.point) {
    number.whole_value =
        std::min(number.whole_value * kDecimalRadix + static_cast<unsigned>(digit), kWholeLimit);
  }
  if (number.significant_count == 0 && digit == 0) {
    if (number.point) ++number.leading_fraction_zeros;
    return;
  }
  if (number.significant_count < kSignificantDigits) {
    number.significant[number.significant_count++] = static_cast<char>('0' + digit);
    if (number.point) ++number.fraction_used;
  } else if (!number.point) {
    ++number.dropped_whole;
  }
}

// Sign, digits and point; returns where the number stopped (blanks before that skipped) and
// whether a second point ended it (then no exponent may follow).
std::size_t read_mantissa(std::string_view text, std::size_t pos, DecimalNumber& number,
                          bool& closed) {
  closed = false;
  pos = skip_decimal_blanks(text, pos);
  if (pos < text.size() && is_sign(text[pos])) {
    number.negative = text[pos] == '-';
    ++pos;
  }
  for (;;) {
    pos = skip_decimal_blanks(text, pos);
    if (pos == text.size()) return pos;
    const char c = text[pos];
    if (is_digit(c)) {
      add_mantissa_digit(number, c - '0');
      ++pos;
    } else if (c == '.' && !number.point) {
      number.point = true;
      ++pos;
    } else {
      // A second point before any digit is swallowed, as in '..5'; after a digit it is left.
      if (c == '.' && !number.any_digit) {
        closed = true;
        ++pos;
      }
      return pos;
    }
  }
}

// The exponent after an E or D: optional sign, any number of digits (none means 0).
std::size_t read_exponent(std::string_view text, std::size_t pos, DecimalNumber& number) {
  pos = skip_decimal_blanks(text, pos);
  if (pos < text.size() && is_sign(text[pos])) {
    number.exponent_negative = text[pos] == '-';
    ++pos;
  }
  for (;;) {
    pos = skip_decimal_blanks(text, pos);
    if (pos == text.size() || !is_digit(text[pos])) return pos;
    number.exponent = std::min(number.exponent * kDecimalRadix + (text[pos] - '0'), kExponentLimit);
    ++pos;
  }
}

// The decimal value correctly rounded to double, from the canonical form "d1..dk" e "scale".
double decimal_value(const DecimalNumber& number) {
  if (number.significant_count == 0) return 0.0;  // no digits, or zeros only: always +0.0
  const std::int64_t exponent = number.exponent_negative ? -number.exponent : number.exponent;
  const std::int64_t scale = std::clamp(
      exponent + number.dropped_whole - number.fraction_used - number.leading_fraction_zeros,
      -kScaleLimit, kScaleLimit);

  std::array<char, kSignificantDigits + 1 + kScaleCharacters> canonical{};
  char* end = std::copy_n(number.significant.begin(), number.significant_count, canonical.begin());
  *end++ = 'e';
  end = std::to_chars(end, canonical.data() + canonical.size(), scale).ptr;

  const std::string_view text(canonical.data(), static_cast<std::size_t>(end - canonical.data()));
  const platform::DecimalValue converted = platform::decimal_to_double(text);
  double magnitude = converted.value;
  if (converted.out_of_range) {
    // The mantissa lies from 1 to 10^18, so only a positive scale can overflow.
    magnitude = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return number.negative ? -magnitude : magnitude;
}

Reading read_decimal(std::string_view text, std::size_t pos) {
  DecimalNumber number;
  bool closed = false;
  pos = read_mantissa(text, pos, number, closed);
  if (!closed && pos < text.size() && (to_upper(text[pos]) == 'E' || to_upper(text[pos]) == 'D')) {
    number.exponent_letter = true;
    pos = read_exponent(text, pos + 1, number);
  }

  Reading reading;
  reading.value = decimal_value(number);
  reading.next = pos;
  if (number.any_digit && !number.point && !number.exponent_letter) {
    const std::uint64_t magnitude = number.whole_value;
    reading.is_long = magnitude <= kLongMagnitudeMax + (number.negative ? 1 : 0);
    reading.is_short = magnitude <= kShortMagnitudeMax + (number.negative ? 1 : 0);
  }
  return reading;
}

int radix_digit(char c) {
  const char upper = to_upper(c);
  if (is_digit(upper)) return upper - '0';
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + kDecimalRadix;  // A is the digit after 9
  return -1;
}

// The radix form after the "&". No blanks are passed over here.
//
// Digits beyond 32 bits do not fail: the magnitude is kept modulo 2^32, the same wrap the
// signed 32-bit reading applies anyway, so '&H100000001' reads as 1. Such a number is never a
// 32-bit whole number, so "%" and "&" after it give "Type mismatch".
Reading read_radix(std::string_view text, std::size_t pos) {
  unsigned radix = kOctalRadix;
  if (pos < text.size() && to_upper(text[pos]) == 'H') {
    radix = kHexRadix;
    ++pos;
  } else if (pos < text.size() && to_upper(text[pos]) == 'O') {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && is_sign(text[pos])) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::uint32_t magnitude = 0;
  bool beyond_32_bits = false;
  for (; pos < text.size(); ++pos) {
    const int digit = radix_digit(text[pos]);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) break;
    const std::uint64_t grown = std::uint64_t{magnitude} * radix + static_cast<unsigned>(digit);
    beyond_32_bits = beyond_32_bits || grown > std::numeric_limits<std::uint32_t>::max();
    magnitude = static_cast<std::uint32_t>(grown);
  }

  std::int32_t value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  const bool long_follows = pos < text.size() && text[pos] == '&';
  if (value >= 0 && value <= std::numeric_limits<std::uint16_t>::max() && !long_follows) {
    value = static_cast<std::int16_t>(value);
  }

  Reading reading;
  reading.value = value;
  reading.next = pos;
  reading.is_long = !beyond_32_bits && magnitude <= kLongMagnitudeMax + (negative ? 1 : 0);
  reading.is_short = reading.is_long && value >= std::numeric_limits<std::int16_t>::min() &&
                     value <= std::numeric_limits<std::int16_t>::max();
  return reading;
}

enum class SuffixCheck { none, taken, mismatch };

SuffixCheck check_suffix(char c, const Reading& reading) {
  switch (c) {
    case '!':
    case '#': return SuffixCheck::taken;
    case '%': return reading.is_short ? SuffixCheck::taken : SuffixCheck::mismatch;
    case '&': return reading.is_long ? SuffixCheck::taken : SuffixCheck::mismatch;
    default: return SuffixCheck::none;
  }
}

// Round to single, ties to even; nothing when the result would pass the largest single. Below
// the edge the conversion's round-to-nearest lands on the largest single at most.
std::optional<float> to_single(double value) {
  if (!(std::fabs(value) < kSingleOverflowEdge)) return std::nullopt;  // also catches infinity
  return static_cast<float>(value);
}

}  // namespace

NumberOutcome parse_number(std::string_view text) {
  const std::size_t start = skip_blanks(text, 0);
  const bool radix = start < text.size() && text[start] == '&';
  const Reading reading = radix ? read_radix(text, start + 1) : read_decimal(text, start);

  // A decimal number may stand apart from its suffix; a radix number may not.
  std::size_t pos = radix ? reading.next : skip_decimal_blanks(text, reading.next);
  if (pos < text.size()) {
    const SuffixCheck suffix = check_suffix(text[pos], reading);
    if (suffix == SuffixCheck::mismatch) return {NumberOutcome::Kind::type_mismatch, 0.0f, 0};
    if (suffix == SuffixCheck::taken) ++pos;
  }

  const std::optional<float> single = to_single(reading.value);
  if (!single) return {NumberOutcome::Kind::overflow, 0.0f, 0};
  return {NumberOutcome::Kind::value, *single, skip_blanks(text, pos)};
}

}  // namespace gd::entry
