// The UTF-8 codec under both rules: where they agree, and the sequences only the strict rule
// refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/pc/utf8.h"

namespace gd::pc {
namespace {

// A row with four values states one expectation for both rules, because the two trailing optionals
// default to nullopt.
struct Case {
  const char* what;
  std::string bytes;
  std::size_t length;  // under both rules, or the strict rule's where `lenient_length` is set
  std::optional<char32_t> character;
  std::optional<std::size_t> lenient_length = std::nullopt;
  // Compared just where `lenient_length` is set, so a row that expects a different lenient
  // character must give both.
  std::optional<char32_t> lenient_character = std::nullopt;
};

// Length 0 with no character means the input ended before the sequence could be judged; length 1
// with no character means a byte already ruled it out. So E2 98 gives 0, but E2 98 followed by "("
// gives 1.
TEST(Utf8, DecodesTheFrontCharacterUnderEachRule) {
  const Case cases[] = {
      {"ASCII", "A!", 1, U'A'},
      {"two bytes", "\xC3\xA9x", 2, U'\u00E9'},
      {"three bytes", "\xE2\x98\xBA", 3, U'\u263A'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"the last code point", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"a stray continuation byte", "\x80z", 1, std::nullopt},
      {"a lead without its continuation", "\xC3(", 1, std::nullopt},
      {"a broken third byte", "\xE2\x98(", 1, std::nullopt},
      {"cut short after two of three", "\xE2\x98", 0, std::nullopt},
      {"cut short after the lead", "\xF0", 0, std::nullopt},
      {"a broken byte before the cut", "\xF0(", 1, std::nullopt},
      // Only the strict rule refuses these: the lenient one takes the value the bits give.
      {"overlong two bytes", "\xC1\x81", 1, std::nullopt, 2, U'A'},
      {"overlong three bytes", "\xE0\x81\x81", 1, std::nullopt, 3, U'A'},
      {"overlong four bytes", "\xF0\x80\x81\x81", 1, std::nullopt, 4, U'A'},
      {"a surrogate", "\xED\xA0\x80", 1, std::nullopt, 3, char32_t{0xD800}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 1, std::nullopt, 4, char32_t{0x110000}},
      {"lead F8", "\xF8\x81\x81\x81", 1, std::nullopt, 4, U'\u1041'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Utf8Character strict = decode_utf8(c.bytes, Utf8Rule::strict);
    EXPECT_EQ(strict.length, c.length);
    EXPECT_EQ(strict.character, c.character);
    const Utf8Character lenient = decode_utf8(c.bytes, Utf8Rule::lenient);
    EXPECT_EQ(lenient.length, c.lenient_length.value_or(c.length));
    // The choice hangs on the length, not on the character. For C1 81 the strict rule stops after
    // one byte, while the lenient one takes both: (0x01 << 6) | 0x01 is 0x41, 'A'.
    EXPECT_EQ(lenient.character, c.lenient_length ? c.lenient_character : c.character);
  }
}

// The rows sit on both sides of each step in length: U+007F and U+0080, then U+07FF and U+0800.
TEST(Utf8, EncodesEachLengthAtItsLimits) {
  struct Encoding {
    char32_t code;
    std::string bytes;
  };
  const Encoding encodings[] = {
      {U'A', "A"},
      {U'\u007F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\u263A', "\xE2\x98\xBA"},
      {U'\uFFFD', "\xEF\xBF\xBD"},
  };
  for (const Encoding& e : encodings) {
    // Traced as a number, since C++20 streams refuse a char32_t.
    SCOPED_TRACE(static_cast<unsigned>(e.code));
    // Fresh for each row, because append_utf8 adds to what the string already holds.
    std::string bytes;
    append_utf8(bytes, e.code);
    EXPECT_EQ(bytes, e.bytes);
  }
}

}  // namespace
}  // namespace gd::pc
