// The font conversion: code page 437 glyphs picked from a PSF font by its Unicode table.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "web/psf_font.h"

namespace gd::web {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Glyph g of a test font has every row g + 1 (mod 256), so a picked glyph shows its number.
std::uint8_t row_of(std::size_t glyph) { return static_cast<std::uint8_t>(glyph + 1); }

void append_glyphs(Bytes& font, std::size_t count, std::size_t rows = 16) {
  for (std::size_t glyph = 0; glyph < count; ++glyph) font.insert(font.end(), rows, row_of(glyph));
}

void append_word(Bytes& font, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8)
    font.push_back(static_cast<std::uint8_t>(word >> shift));
}

void append_utf8(Bytes& font, char32_t c) {
  if (c < 0x80) {
    font.push_back(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    font.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    font.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else {
    font.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
    font.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    font.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

// Per glyph: the characters it shows, then (after a separator) combining sequences.
struct GlyphEntry {
  std::u32string characters;
  std::u32string sequence;
};

// A PSF1 font of 512 glyphs; `table` gives the entries of its first glyphs, the rest empty.
Bytes psf1(const std::vector<GlyphEntry>& table, std::uint8_t mode = 0x03,
           std::uint8_t height = 16) {
  Bytes font = {0x36, 0x04, mode, height};
  const std::size_t count = (mode & 1) != 0 ? 512 : 256;
  append_glyphs(font, count, height);
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    const auto put = [&](char32_t c) {
      font.push_back(static_cast<std::uint8_t>(c));
      font.push_back(static_cast<std::uint8_t>(c >> 8));
    };
    if (glyph < table.size()) {
      for (const char32_t c : table[glyph].characters) put(c);
      if (!table[glyph].sequence.empty()) {
        put(0xFFFE);
        for (const char32_t c : table[glyph].sequence) put(c);
      }
    }
    put(0xFFFF);
  }
  return font;
}

Bytes psf2(const std::vector<GlyphEntry>& table, std::uint32_t width = 8, std::uint32_t flags = 1) {
  Bytes font = {0x72, 0xB5, 0x4A, 0x86};
  const std::uint32_t count = 300;
  for (const std::uint32_t word : {0u, 32u, flags, count, 16u, 16u, width}) append_word(font, word);
  append_glyphs(font, count);
  for (std::size_t glyph = 0; glyph < count; ++glyph) {
    if (glyph < table.size()) {
      for (const char32_t c : table[glyph].characters) append_utf8(font, c);
      if (!table[glyph].sequence.empty()) {
        font.push_back(0xFE);
        for (const char32_t c : table[glyph].sequence) append_utf8(font, c);
      }
    }
    font.push_back(0xFF);
  }
  return font;
}

// What the conversion gave code `code`: the number of the glyph (0 for a blank cell).
int glyph_shown(const ConvertedFont& font, int code) {
  const std::uint8_t row = font.glyphs[static_cast<std::size_t>(code) * kGlyphHeight];
  for (int line = 1; line < kGlyphHeight; ++line) {
    EXPECT_EQ(font.glyphs[static_cast<std::size_t>(code * kGlyphHeight + line)], row)
        << "code " << code;
  }
  return row == 0 ? -1 : row - 1;
}

ConvertedFont converted(const Bytes& psf) {
  auto result = convert_psf(psf);
  if (const auto* why = std::get_if<std::string>(&result)) ADD_FAILURE() << *why;
  return std::get_if<ConvertedFont>(&result) ? std::get<ConvertedFont>(result) : ConvertedFont{};
}

// A table that names, for glyph 300 - code... the glyphs in an order unlike the codes.
// clang-format off
const std::vector<GlyphEntry> kTable = {
    {U"A", {}},              // glyph 0: 'A', code 65
    {U"\u2663", {}},         // glyph 1: the club, code 5
    {U"\u2591\u2592", {}},   // glyph 2: light and medium shade, codes 176 and 177
    {U"A\u00E9", {}},        // glyph 3: 'A' again (the first glyph wins) and e acute, 130
    {U" ", U"e\u0301"},      // glyph 4: blank; the sequence after it names no character
    {U"\u00A0", {}},         // glyph 5: no-break space, code 255
};
// clang-format on

struct Expectation {
  int code;
  int glyph;  // -1: blank, and listed as missing
};
const Expectation kExpected[] = {
    {65, 0}, {5, 1}, {176, 2}, {177, 2}, {130, 3}, {32, 4}, {0, 4}, {255, 5}, {66, -1}, {1, -1},
};

void expect_picked(const ConvertedFont& font) {
  for (const Expectation& e : kExpected) {
    SCOPED_TRACE("code " + std::to_string(e.code));
    EXPECT_EQ(glyph_shown(font, e.code), e.glyph);
    const bool listed =
        std::find(font.missing.begin(), font.missing.end(), e.code) != font.missing.end();
    EXPECT_EQ(listed, e.glyph < 0);
  }
  // Codes 0 and 32 both show the blank; the seven characters named give eight codes.
  EXPECT_EQ(font.missing.size(), 256u - 8u);
}

TEST(PsfFont, Psf1GlyphsArePickedByTheCharacterEachCodeShows) {
  expect_picked(converted(psf1(kTable)));
}

TEST(PsfFont, Psf2GlyphsArePickedByTheCharacterEachCodeShows) {
  expect_picked(converted(psf2(kTable)));
}

TEST(PsfFont, A256GlyphPsf1FontToo) {
  const ConvertedFont font = converted(psf1(kTable, 0x02));
  EXPECT_EQ(glyph_shown(font, 176), 2);
}

TEST(PsfFont, FontsThatCannotServeAreRefusedWithTheReason) {
  Bytes cut_glyphs = psf1(kTable);
  cut_glyphs.resize(4 + 100 * 16);
  Bytes cut_table = psf1(kTable);
  cut_table.resize(cut_table.size() - 3);
  Bytes cut_psf2_table = psf2(kTable);
  cut_psf2_table.pop_back();
  struct Case {
    std::string name;
    Bytes font;
    std::string why;
  };
  const Case cases[] = {
      {"empty", {}, "not a PSF font"},
      {"another format", {'P', 'K', 3, 4, 0, 0, 0, 0}, "not a PSF font"},
      {"PSF1 header cut", {0x36, 0x04, 0x03}, "the header is cut short"},
      {"PSF1 without a table", psf1(kTable, 0x01), "the font has no Unicode table"},
      {"PSF1 8x14", psf1(kTable, 0x03, 14), "the glyphs are not 8x16"},
      {"PSF1 glyphs cut", cut_glyphs, "the glyphs are cut short"},
      {"PSF1 table cut", cut_table, "the Unicode table is cut short"},
      {"PSF2 header cut", {0x72, 0xB5, 0x4A, 0x86, 0, 0}, "the header is cut short"},
      {"PSF2 9 wide", psf2(kTable, 9), "the glyphs are not 8x16"},
      {"PSF2 without a table", psf2(kTable, 8, 0), "the font has no Unicode table"},
      {"PSF2 table cut", cut_psf2_table, "the Unicode table is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = convert_psf(c.font);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), c.why);
  }
}

}  // namespace
}  // namespace gd::web
