#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/entry/entry.h"

namespace gd::entry {
namespace {

using Kind = NumberOutcome::Kind;

constexpr std::size_t kEnd = std::string::npos;  // the number reaches the end of the text
constexpr float kLargest = std::numeric_limits<float>::max();

struct Case {
  std::string text;
  Kind kind;
  float value = 0.0f;
  std::size_t next = kEnd;
};

Case value(std::string text, float number, std::size_t next = kEnd) {
  return {std::move(text), Kind::value, number, next};
}
Case overflow(std::string text) { return {std::move(text), Kind::overflow}; }
Case mismatch(std::string text) { return {std::move(text), Kind::type_mismatch}; }

// Values are compared bit for bit, so +0.0 and -0.0 differ and no rounding slips through.
void expect_outcome(const Case& c) {
  SCOPED_TRACE("text '" + c.text + "'");
  const NumberOutcome outcome = parse_number(c.text);
  ASSERT_EQ(outcome.kind, c.kind);
  if (c.kind != Kind::value) return;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(outcome.value), std::bit_cast<std::uint32_t>(c.value))
      << "read " << outcome.value << ", expected " << c.value;
  EXPECT_EQ(outcome.next, c.next == kEnd ? c.text.size() : c.next);
}

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

std::vector<Case> documented_examples() {
  // clang-format off
  return {
      value("27", 27), value(" 27 ", 27), value("+27", 27), value("027", 27), value("-5", -5),
      value("2 7", 27), value("27.", 27), value(".5", 0.5f),
      value("2.5E1", 25), value("25e0", 25), value("2.5d+1", 25), value("250E-1", 25),
      value("1E", 1),
      value("", 0), value("-", 0), value(".", 0), value("E5", 0), value("&", 0), value("&H", 0),
      value("&H1A", 26), value("&h1a", 26), value("&O32", 26), value("&32", 26),
      value("&HFFFF", -1), value("&HFFFF&", 65535),
      value("27!", 27), value("27#", 27), value("27%", 27), value("27&", 27),
      mismatch("2.7%"), mismatch("40000%"), mismatch("1E2%"),
      overflow("1E39"),
      value("1E-50", 0),
      value("0.1", 0.1f),
      value("16777217", 16777216.0f),
      value("27x", 27, 2), value("5,6", 5, 1), value("1.2.3", 1.2f, 3), value("--5", 0, 1),
      value("& 33", 0, 2),
      // The edge cases that belong with them.
      value("-0", 0), value("1EX", 1, 2),
      value("3.4028235E38", kLargest), overflow("3.5E38"),
      value("&H-1", -1), value("&H+1F", 31),
      value("..5", 0, 2), value("..", 0),
  };
  // clang-format on
}

TEST(NumberSyntax, ReadsEveryDocumentedExample) {
  for (const Case& c : documented_examples()) expect_outcome(c);
}

// Whatever follows a number that reached the end is reported where it starts, and does not
// change the value.
TEST(NumberSyntax, ReportsWhatFollowsANumberThatEndedTheText) {
  for (const Case& c : documented_examples()) {
    if (c.kind != Kind::value || c.next != kEnd) continue;
    expect_outcome(value(c.text + " x", c.value, c.text.size() + 1));
    expect_outcome(value(c.text + " \t,", c.value, c.text.size() + 2));
  }
}

TEST(NumberSyntax, SkipsBlanksInsideDecimalsOnly) {
  // clang-format off
  const std::vector<Case> cases = {
      value("- 1 2 . 5", -12.5f), value("1 000", 1000), value("\t\n27", 27),
      value("1 E - 2", 0.01f), value("1E+", 1), value("1+5", 1, 1), value("1 + 5", 1, 2),
      // A carriage return is a blank inside a decimal number, not around a radix one or after
      // a suffix.
      value("\r5\r", 5), value("5!\r", 5, 2), value("&H1\r", 1, 3),
      value("27 !", 27), value("&H1A !", 26, 5), value("&H 1", 0, 3),
      value("27%x", 27, 3), value("27!!", 27, 3), value("..E5", 0, 2),
      value(std::string("5\0", 2), 5, 1), value("\x80" "5", 0, 0),
  };
  // clang-format on
  for (const Case& c : cases) expect_outcome(c);
}

TEST(NumberSyntax, AppliesTheRadixWidthRules) {
  // clang-format off
  const std::vector<Case> cases = {
      value("&H7FFF", 32767), value("&H8000", -32768), value("&H10000", 65536),
      value("&HFFFFFFFF", -1), value("&H80000000", -2147483648.0f), value("&H7FFFFFFF", 2147483648.0f),
      value("&H8000&", 32768), value("&HFFFF%", -1), value("&H-8000%", -32768),
      value("&o17", 15), value("&O8", 0, 2), value("&9", 0, 1), value("&-10", -8),
      value("&HG", 0, 2), value("&H-", 0),
      mismatch("&HFFFFFFFF&"), mismatch("&HFFFFFFFF%"), mismatch("&H10000%"),
      mismatch("&H-8001%"), mismatch("&H80000000&"), value("&H-80000000&", -2147483648.0f),
      // Digits past 32 bits wrap modulo 2^32 and are never a 32-bit whole number.
      value("&H100000001", 1), value("&O40000000000", 0), value("&H1FFFFFFFF", -1),
      value("&H" + repeated('F', 200), -1), mismatch("&H100000001&"), mismatch("&H100000001%"),
  };
  // clang-format on
  for (const Case& c : cases) expect_outcome(c);
}

TEST(NumberSyntax, ChecksSuffixesAgainstTheWholeNumberClasses) {
  // clang-format off
  const std::vector<Case> cases = {
      value("32767%", 32767), mismatch("32768%"), value("-32768%", -32768), mismatch("-32769%"),
      value("2147483647&", 2147483648.0f), mismatch("2147483648&"),
      value("-2147483648&", -2147483648.0f), mismatch("-2147483649&"),
      value("0000000000000000000000000000005%", 5), value("-0%", 0),
      mismatch("5.%"), mismatch("5E0&"), mismatch("1D%"),
      // A number without digits is in neither class.
      mismatch("%"), mismatch("-&"), mismatch(".%"), value("!", 0),
      // The suffix is judged before the size.
      mismatch("1E400%"), overflow("1E400!"), overflow("1E400"),
  };
  // clang-format on
  for (const Case& c : cases) expect_outcome(c);
}

TEST(NumberSyntax, RoundsThroughDoubleToSingle) {
  // clang-format off
  const std::vector<Case> cases = {
      value("-0.1", -0.1f),
      // Exact in double, a tie in single: to even. Read straight to single it would go up.
      value("16777217.000000001", 16777216.0f), value("16777219", 16777220.0f),
      // Digits past the 18th count as zeros: read in full this is just above a double tie and
      // would give 16777218, but the 18 kept digits stay below the tie.
      value("16777217.000000001862645149230957031251", 16777216.0f),
      value("1" + repeated('0', 38), static_cast<float>(1e38)), overflow("1" + repeated('0', 39)),
      value("0." + repeated('0', 24) + "123", static_cast<float>(1.23e-25)),
      value(repeated('0', 100) + "27", 27), value("0." + repeated('0', 250) + "1", 0),
      // The largest single and the half unit above it.
      value("-3.4028235E38", -kLargest), value("3.40282356E38", kLargest),
      overflow("3.4028236E38"), overflow("-3.5E38"),
      // Below the half unit, but the nearest double is the half unit itself.
      overflow("3.4028235677973366E38"),
      overflow("1E308"), overflow("1.8E308"), overflow(repeated('9', 255)),
      value("1E-45", std::numeric_limits<float>::denorm_min()), value("7E-46", 0),
  };
  // clang-format on
  for (const Case& c : cases) expect_outcome(c);
}

TEST(NumberSyntax, SaturatesHugeExponents) {
  // clang-format off
  const std::vector<Case> cases = {
      overflow("1E999999999999"), overflow("1E+" + repeated('9', 250)), value("1E-999999999999", 0),
      value("1D-" + repeated('9', 250), 0), value("0E999999999999", 0), value("E999999999999", 0),
      value(repeated('1', 100) + "E-999999999999", 0),
      overflow("." + repeated('0', 100) + "1E999999999999"),
      // The digits' own magnitude and the exponent add up before anything saturates.
      overflow("1" + repeated('0', 200) + "E-161"), value("1" + repeated('0', 200) + "E-162", static_cast<float>(1e38)),
      value("." + repeated('0', 200) + "1E238", static_cast<float>(1e37)),
  };
  // clang-format on
  for (const Case& c : cases) expect_outcome(c);
}

// Every text of up to two bytes, any bytes: a finite value whose next position is a non-blank
// inside the text or its end, or one of the two errors.
TEST(NumberSyntax, IsTotalOverAllShortTexts) {
  std::string text;
  auto check = [&text] {
    const NumberOutcome outcome = parse_number(text);
    if (outcome.kind != Kind::value) return;
    ASSERT_TRUE(std::isfinite(outcome.value)) << "text of " << text.size() << " bytes";
    ASSERT_LE(outcome.next, text.size());
    if (outcome.next < text.size()) {
      const char c = text[outcome.next];
      ASSERT_FALSE(c == ' ' || c == '\t' || c == '\n') << "next stops on a blank";
    }
  };
  check();
  for (int first = 0; first < 256; ++first) {
    text.assign(1, static_cast<char>(first));
    check();
    text.push_back('\0');
    for (int second = 0; second < 256; ++second) {
      text[1] = static_cast<char>(second);
      check();
    }
  }
}

// Decimal texts with at most 18 significant digits, a point anywhere and an exponent: the value
// must be the correctly rounded double of the whole text, then rounded to single.
TEST(NumberSyntax, AgreesWithCorrectRoundingOnShortMantissas) {
  std::mt19937 random(20240601);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text = repeated('0', static_cast<std::size_t>(pick(0, 3)));
    const int digits = pick(1, 18);
    for (int i = 0; i < digits; ++i)
      text.push_back(static_cast<char>('0' + pick(i == 0 ? 1 : 0, 9)));
    text.insert(static_cast<std::size_t>(pick(0, static_cast<int>(text.size()))), 1, '.');
    text += "E" + std::to_string(pick(-70, 60));
    if (pick(0, 1) == 1) text.insert(0, 1, '-');

    const double exact = std::strtod(text.c_str(), nullptr);
    const bool too_large = std::fabs(exact) >= 0x1.ffffffp127;
    SCOPED_TRACE("text '" + text + "'");
    const NumberOutcome outcome = parse_number(text);
    ASSERT_EQ(outcome.kind, too_large ? Kind::overflow : Kind::value);
    if (too_large) continue;
    const float expected = std::fabs(exact) > kLargest
                               ? std::copysign(kLargest, static_cast<float>(exact))
                               : static_cast<float>(exact);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(outcome.value), std::bit_cast<std::uint32_t>(expected));
    ASSERT_EQ(outcome.next, text.size());
  }
}

}  // namespace
}  // namespace gd::entry
