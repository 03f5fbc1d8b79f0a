/*
 * Converts a PSF console font, version 1 or 2, into glyphs ordered by code page 437 code. The
 * magic bytes choose the header layout and the table reader; both readers fill one map from
 * Unicode character to glyph number. The conversion then looks up the character of each code in
 * that map and copies its glyph, so the font's own glyph order does not matter. Failures come back
 * as text, while characters the font lacks are collected as codes for the caller to judge.
 */
#include "web/psf_font.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "console/pc/cp437.h"
#include "console/pc/utf8.h"

namespace gd::web {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1SequenceStart = 0xFFFE;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;
constexpr std::size_t kPsf2HeaderWords = 8;

// Where the glyphs are and which characters each one shows.
struct Layout {
  std::size_t glyphs_at = 0;
  std::size_t glyph_count = 0;
  std::size_t glyph_bytes = 0;
  std::unordered_map<char32_t, std::size_t> glyph_of;  // the first glyph that shows it
};

using Bytes = std::span<const std::uint8_t>;

// Little-endian. The bytes are widened before shifting because a byte of 0x80 or more shifted by
// 24 would not fit an int. There is no bounds check: read_layout makes sure of the 32 header bytes
// first.
std::uint32_t word_at(Bytes bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool starts_with(Bytes bytes, Bytes magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// PSF1's table: for each glyph, 16-bit characters up to 0xFFFF; after 0xFFFE come sequences
// of combining characters, which a cell of one code cannot use.
std::optional<std::string> read_psf1_table(Bytes bytes, std::size_t at, Layout& layout) {
  for (std::size_t glyph = 0; glyph < layout.glyph_count; ++glyph) {
    bool in_sequences = false;
    for (;;) {
      if (at + 2 > bytes.size()) return "the Unicode table is cut short";
      const auto unit = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
      at += 2;
      if (unit == kPsf1Separator) break;
      if (unit == kPsf1SequenceStart) in_sequences = true;
      // emplace keeps an existing entry, so the lowest-numbered glyph wins when several list the
      // same character. Sequence units are still read, to reach the separator.
      if (!in_sequences) layout.glyph_of.emplace(unit, glyph);
    }
  }
  return std::nullopt;
}

// One UTF-8 character of PSF2's table; none for a malformed one, whose first byte is
// skipped. The console fonts' tables are made by their tools, well-formed.
std::optional<char32_t> utf8_at(Bytes bytes, std::size_t& at) {
  const pc::Utf8Character utf8 = pc::decode_utf8(bytes.subspan(at), pc::Utf8Rule::lenient);
  // Advancing by at least one byte keeps the caller's loop from standing still on malformed input.
  at += std::max<std::size_t>(utf8.length, 1);
  return utf8.character;
}

std::optional<std::string> read_psf2_table(Bytes bytes, std::size_t at, Layout& layout) {
  for (std::size_t glyph = 0; glyph < layout.glyph_count; ++glyph) {
    bool in_sequences = false;
    for (;;) {
      if (at >= bytes.size()) return "the Unicode table is cut short";
      // The markers 0xFF and 0xFE never occur in UTF-8, so they must be tested before decoding,
      // and cannot be mistaken for part of a character.
      if (bytes[at] == kPsf2Separator) {
        ++at;
        break;
      }
      if (bytes[at] == kPsf2SequenceStart) {
        in_sequences = true;
        ++at;
        continue;
      }
      const auto character = utf8_at(bytes, at);
      if (character && !in_sequences) layout.glyph_of.emplace(*character, glyph);
    }
  }
  return std::nullopt;
}

std::variant<Layout, std::string> read_layout(Bytes bytes) {
  Layout layout;
  std::size_t table_at = 0;
  bool psf1 = false;
  if (starts_with(bytes, kPsf1Magic)) {
    if (bytes.size() < 4) return std::string("the header is cut short");
    if ((bytes[2] & kPsf1HasTable) == 0) return std::string("the font has no Unicode table");
    psf1 = true;
    layout.glyphs_at = 4;
    layout.glyph_count = (bytes[2] & kPsf1Has512) != 0 ? 512 : 256;
    layout.glyph_bytes = bytes[3];
    // PSF1 glyphs are always 8 pixels wide, one byte a row, so the byte count is also the height.
    if (layout.glyph_bytes != kGlyphHeight) return std::string("the glyphs are not 8x16");
  } else if (starts_with(bytes, kPsf2Magic)) {
    if (bytes.size() < kPsf2HeaderWords * 4) return std::string("the header is cut short");
    const std::uint32_t header_size = word_at(bytes, 8);
    const std::uint32_t flags = word_at(bytes, 12);
    const std::uint32_t height = word_at(bytes, 24);
    const std::uint32_t width = word_at(bytes, 28);
    if ((flags & kPsf2HasTable) == 0) return std::string("the font has no Unicode table");
    if (width != kGlyphWidth || height != kGlyphHeight || word_at(bytes, 20) != kGlyphHeight) {
      return std::string("the glyphs are not 8x16");
    }
    // The glyphs start where the header says it ends, as it may be longer than the eight words
    // read here.
    layout.glyphs_at = header_size;
    layout.glyph_count = word_at(bytes, 16);
    layout.glyph_bytes = kGlyphHeight;
  } else {
    return std::string("not a PSF font");
  }
  // The table follows the last glyph: a PSF1 font of 256 glyphs has it at 4 + 256 * 16 = 4100.
  table_at = layout.glyphs_at + layout.glyph_count * layout.glyph_bytes;
  // convert_psf copies glyphs without checking bounds again and relies on this test.
  if (layout.glyph_count == 0 || table_at > bytes.size())
    return std::string("the glyphs are cut short");
  const auto failure =
      psf1 ? read_psf1_table(bytes, table_at, layout) : read_psf2_table(bytes, table_at, layout);
  if (failure) return *failure;
  return layout;
}

}  // namespace

std::variant<ConvertedFont, std::string> convert_psf(std::span<const std::uint8_t> psf) {
  auto read = read_layout(psf);
  if (const auto* why = std::get_if<std::string>(&read)) return *why;
  const Layout& layout = std::get<Layout>(read);
  ConvertedFont font;
  for (std::size_t code = 0; code < kGlyphCount; ++code) {
    const char32_t shown = pc::unicode_of_cp437(static_cast<std::uint8_t>(code));
    const auto found = layout.glyph_of.find(shown);
    if (found == layout.glyph_of.end()) {
      // Not a failure here: going on gathers every missing code, so that font_convert can name
      // them all at once.
      font.missing.push_back(static_cast<int>(code));
      continue;
    }
    const auto from = psf.begin() + static_cast<std::ptrdiff_t>(layout.glyphs_at +
                                                                found->second * layout.glyph_bytes);
    // Code 65 fills bytes 1040 to 1055 of the result, the place first_view computes for it.
    std::copy(from, from + kGlyphHeight,
              font.glyphs.begin() + static_cast<std::ptrdiff_t>(code * kGlyphHeight));
  }
  return font;
}

}  // namespace gd::web
