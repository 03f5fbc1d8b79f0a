// font_convert FONT.psf OUT: writes the 256 code page 437 glyphs of a console font, 16 bytes
// each, for the page's screen. Fails when the font lacks a glyph the PC display has.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "web/psf_font.h"

// A build step: an exception ends it with the message, which fails the build as it should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_convert FONT.psf OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> psf((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) {
    std::fprintf(stderr, "font_convert: cannot read %s\n", argv[1]);
    return 1;
  }
  const auto converted = gd::web::convert_psf(psf);
  if (const auto* why = std::get_if<std::string>(&converted)) {
    std::fprintf(stderr, "font_convert: %s: %s\n", argv[1], why->c_str());
    return 1;
  }
  const auto& font = std::get<gd::web::ConvertedFont>(converted);
  if (!font.missing.empty()) {
    std::fprintf(stderr, "font_convert: %s has no glyph for code", argv[1]);
    for (const int code : font.missing) std::fprintf(stderr, " %d", code);
    std::fprintf(stderr, "\n");
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(font.glyphs.data()),
            static_cast<std::streamsize>(font.glyphs.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "font_convert: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
