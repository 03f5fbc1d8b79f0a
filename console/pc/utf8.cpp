/*
 * Decodes one character at a time and encodes the other way. Decoding takes the length from the
 * lead byte, gathers six bits from each continuation byte and, under the strict rule, tests the
 * finished value.
 */
#include "console/pc/utf8.h"

namespace gd::pc {
namespace {

constexpr std::uint8_t kContinuationMask = 0xC0;
constexpr std::uint8_t kContinuationBits = 0x80;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// The length that a lead byte announces; 0 for a byte that cannot lead under `rule`. The
// strict rule refuses C0 and C1 (only overlong forms start with them) and F5 to FF (beyond
// U+10FFFF).
std::size_t length_of(std::uint8_t lead, Utf8Rule rule) {
  if (lead < 0x80) return 1;
  const std::uint8_t lowest_two_byte_lead = rule == Utf8Rule::strict ? 0xC2 : 0xC0;
  const std::uint8_t highest_lead = rule == Utf8Rule::strict ? 0xF4 : 0xFF;
  if (lead < lowest_two_byte_lead || lead > highest_lead) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// No test for overlong two-byte forms is needed, as length_of has already refused C0 and C1 under
// the strict rule.
bool is_well_formed(char32_t character, std::size_t length) {
  const bool overlong = (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  return !overlong && !surrogate && character <= kLastCodePoint;
}

}  // namespace

Utf8Character decode_utf8(std::span<const std::uint8_t> bytes, Utf8Rule rule) {
  const std::uint8_t lead = bytes[0];
  const std::size_t length = length_of(lead, rule);
  if (length == 0) return {1, std::nullopt};
  if (length == 1) return {1, lead};
  // Keeps only the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  char32_t character = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // Bytes are judged in order, so a wrong one is reported before a missing one is noticed: E2 41
    // gives length 1, E2 96 gives 0.
    if (i >= bytes.size()) return {0, std::nullopt};
    if ((bytes[i] & kContinuationMask) != kContinuationBits) return {1, std::nullopt};
    character = (character << 6) | (bytes[i] & 0x3F);
  }
  if (rule == Utf8Rule::strict && !is_well_formed(character, length)) return {1, std::nullopt};
  return {length, character};
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    // U+2588 becomes E2 96 88.
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace gd::pc
