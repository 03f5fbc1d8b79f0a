// first_view TEMPLATE.html PAGE.css FIRST_VIEW.js FONT OUT.html: writes the page with its style
// inline and, where the template says <!-- first view -->, a script that draws the intro at
// once in the screen's font and colours, before the module has loaded: the intro's rows and
// the glyphs they use (only those, so that the page stays small).
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "app/menu.h"
#include "web/psf_font.h"

namespace {

constexpr std::string_view kStyleLink = "<link rel=\"stylesheet\" href=\"page.css\">";
constexpr std::string_view kFirstViewMark = "<!-- first view -->";
constexpr int kIntroFirstRow = 3;  // the intro's rows are rows 3 to 23

bool read_file(const char* name, std::string& out) {
  std::ifstream in(name, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !(!in.eof() && in.fail()) && in.is_open();
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    // "</" would end the script early.
    if (c == '/' && !out.empty() && out.back() == '<') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool replace_once(std::string& page, std::string_view mark, const std::string& with) {
  const std::size_t at = page.find(mark);
  if (at == std::string::npos) return false;
  page.replace(at, mark.size(), with);
  return true;
}

}  // namespace

// A build step: an exception ends it with the message, which fails the build as it should.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: first_view TEMPLATE.html PAGE.css FIRST_VIEW.js FONT OUT.html\n");
    return 2;
  }
  std::string page;
  std::string style;
  std::string script;
  std::string font;
  if (!read_file(argv[1], page) || !read_file(argv[2], style) || !read_file(argv[3], script) ||
      !read_file(argv[4], font)) {
    std::fprintf(stderr,
                 "first_view: cannot read the template, the style, the script or the font\n");
    return 1;
  }
  if (font.size() != gd::web::kGlyphCount * static_cast<std::size_t>(gd::web::kGlyphHeight)) {
    std::fprintf(stderr, "first_view: %s is not a converted font\n", argv[4]);
    return 1;
  }
  std::string rows = "[";
  std::set<unsigned char> used;
  for (const std::string_view line : gd::app::kIntroLines) {
    rows += (rows.size() > 1 ? "," : "") + quoted(line);
    used.insert(line.begin(), line.end());
  }
  rows += "]";
  std::ostringstream glyphs;
  glyphs << "{";
  const char* separator = "";
  for (const unsigned char code : used) {
    if (code == ' ') continue;  // a blank draws nothing
    glyphs << separator << static_cast<int>(code) << ":\"";
    separator = ",";
    for (int line = 0; line < gd::web::kGlyphHeight; ++line) {
      const std::size_t at =
          static_cast<std::size_t>(code) * gd::web::kGlyphHeight + static_cast<std::size_t>(line);
      const auto bits = static_cast<unsigned char>(font[at]);
      constexpr std::string_view kHex = "0123456789abcdef";
      glyphs << kHex[bits >> 4] << kHex[bits & 0xF];
    }
    glyphs << "\"";
  }
  glyphs << "}";
  const std::string first_view = "<script>" + script + "(" + std::to_string(kIntroFirstRow) + "," +
                                 rows + "," + glyphs.str() + ");</script>";
  if (!replace_once(page, kStyleLink, "<style>\n" + style + "</style>") ||
      !replace_once(page, kFirstViewMark, first_view)) {
    std::fprintf(stderr, "first_view: %s lacks the style link or the first view's mark\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[5], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "first_view: cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
