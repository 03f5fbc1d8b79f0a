// Every escape sequence the renderer sends (ESC = \x1b, CSI = ESC [):
//   CSI r ; c H     cursor to row r, column c (1-based); "CSI r H" for column 1
//   CSI n C         cursor n columns right
//   CR              cursor to column 1 of its row
//   LF              on the bottom margin: scroll the scroll region up one row
//   CSI t ; b r     scroll region rows t..b (the cursor goes home)
//   CSI 2 J         erase the whole screen with the current background
//   CSI K           erase to the end of the row with the current background
//   CSI 0;3f;4b m   rendition: foreground f and background b, plus ;1 (intense), ;5 (blink)
//   CSI ? 25 l / h  hide / show the cursor
//   CSI 3 SP q      blinking underline cursor (overwrite) / CSI 1 SP q blinking block (insert)
#include "console/platform/renderer.h"

#include <algorithm>

#include "console/platform/cp437.h"

namespace gd::platform {
namespace {

constexpr int kBridgeGap = 5;       // equal cells cheaper to write again than to jump over
constexpr int kScrollCost = 12;     // bytes a scroll costs, weighed against cells it saves
constexpr Cell kBlank{' ', kNormalAttribute};

void append_number(std::string& out, int value) { out += std::to_string(value); }

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The PC's colour numbers run blue-green-red; the terminal's run red-green-blue.
constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_blank(const Cell& cell) { return cell == kBlank; }

}  // namespace

std::string Renderer::scroll_region_for(const VideoMemory& video) {
  return "\x1b[1;" + std::to_string(video.geometry().rows - 1) + "r";
}

void Renderer::forget() { valid_ = false; }

Cell& Renderer::shown(int row, int column) {
  return shown_[static_cast<std::size_t>((row - 1) * screen_.columns + (column - 1))];
}

std::string Renderer::frame(const VideoMemory& video, Geometry terminal) {
  std::string out;
  if (!valid_ || video.geometry() != screen_ || terminal != terminal_) {
    start_over(video, terminal, out);
  } else {
    scroll_if_moved(video, out);
  }
  const int rows = std::min(screen_.rows, terminal_.rows);
  for (int row = 1; row <= rows; ++row) draw_row(video, row, out);
  present_cursor(video.cursor, out);
  return out;
}

void Renderer::start_over(const VideoMemory& video, Geometry terminal, std::string& out) {
  valid_ = true;
  screen_ = video.geometry();
  terminal_ = terminal;
  shown_.assign(static_cast<std::size_t>(screen_.columns * screen_.rows), kBlank);
  cursor_visible_.reset();
  cursor_underline_.reset();
  attribute_.reset();
  region_.reset();
  out += "\x1b[?25l";
  cursor_visible_ = false;
  set_attribute(kNormalAttribute, out);
  if (terminal_.rows >= screen_.rows) {
    out += scroll_region_for(video);
    region_ = Region{1, screen_.rows - 1};
  } else {
    out += "\x1b[r";
  }
  out += "\x1b[H\x1b[2J";
  row_ = 1;
  column_ = 1;
}

bool Renderer::shown_row_equals(const VideoMemory& video, int video_row, int shown_row) const {
  const auto columns = static_cast<std::size_t>(screen_.columns);
  const auto cells = video.cells().subspan(static_cast<std::size_t>(video_row - 1) * columns, columns);
  const auto first = shown_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(shown_row - 1) * columns);
  return std::equal(cells.begin(), cells.end(), first);
}

// The shift of `region` that leaves the fewest rows to draw again; 0 when no shift helps.
int Renderer::best_shift(const VideoMemory& video, Region region) const {
  const int height = region.bottom - region.top + 1;
  auto rows_to_draw = [&](int shift) {
    int count = 0;
    for (int row = region.top; row <= region.bottom; ++row) {
      const int source = row + shift;
      if (source <= region.bottom) {
        count += shown_row_equals(video, row, source) ? 0 : 1;
      } else {
        const auto columns = static_cast<std::size_t>(screen_.columns);
        const auto cells = video.cells().subspan(static_cast<std::size_t>(row - 1) * columns, columns);
        count += std::all_of(cells.begin(), cells.end(), is_blank) ? 0 : 1;
      }
    }
    return count;
  };
  const int unshifted = rows_to_draw(0);
  if (unshifted == 0) return 0;
  int best = 0;
  int best_rows = unshifted;
  for (int shift = 1; shift < height; ++shift) {
    const int rows = rows_to_draw(shift);
    if (rows < best_rows) {
      best = shift;
      best_rows = rows;
    }
  }
  // A row drawn again costs at least a cursor move and its characters; a scroll a few bytes.
  return (unshifted - best_rows) * screen_.columns / 4 > kScrollCost ? best : 0;
}

void Renderer::scroll_if_moved(const VideoMemory& video, std::string& out) {
  if (terminal_.rows < screen_.rows || terminal_.columns < screen_.columns) return;
  const Region window{1, screen_.rows - 1};
  const Region whole{1, screen_.rows};
  // The last row never moves with the window; it moves only when the whole screen scrolled.
  const bool last_row_kept = shown_row_equals(video, screen_.rows, screen_.rows);
  const Region region = last_row_kept ? window : whole;
  const int shift = best_shift(video, region);
  if (shift > 0) scroll(region, shift, screen_.columns, out);
}

void Renderer::scroll(Region region, int rows, int columns, std::string& out) {
  if (!region_ || region_->top != region.top || region_->bottom != region.bottom) {
    out += "\x1b[";
    append_number(out, region.top);
    out += ';';
    append_number(out, region.bottom);
    out += 'r';
    region_ = region;
    row_ = 1;
    column_ = 1;
  }
  set_attribute(kNormalAttribute, out);
  move_to(region.bottom, 1, out);
  out.append(static_cast<std::size_t>(rows), '\n');
  auto row_begin = [&](int row) {
    return shown_.begin() + static_cast<std::ptrdiff_t>((row - 1) * columns);
  };
  std::move(row_begin(region.top + rows), row_begin(region.bottom + 1), row_begin(region.top));
  std::fill(row_begin(region.bottom - rows + 1), row_begin(region.bottom + 1), kBlank);
}

void Renderer::draw_row(const VideoMemory& video, int row, std::string& out) {
  const int columns = std::min(screen_.columns, terminal_.columns);
  auto same = [&](int column) { return video.at(row, column) == shown(row, column); };
  int blank_from = columns + 1;  // video cells from here to the row's end are all blank
  while (blank_from > 1 && is_blank(video.at(row, blank_from - 1))) --blank_from;

  int column = 1;
  while (column <= columns) {
    if (same(column)) {
      ++column;
      continue;
    }
    if (column >= blank_from) {
      move_to(row, column, out);
      set_attribute(kNormalAttribute, out);
      out += "\x1b[K";
      for (int c = column; c <= columns; ++c) shown(row, c) = kBlank;
      return;
    }
    move_to(row, column, out);
    int end = column;
    for (int next = column + 1; next <= columns && next < blank_from; ++next) {
      if (!same(next)) {
        end = next;
      } else if (next - end > kBridgeGap) {
        break;
      }
    }
    for (int c = column; c <= end; ++c) {
      const Cell cell = video.at(row, c);
      set_attribute(cell.attribute, out);
      append_utf8(out, unicode_of_cp437(cell.character));
      shown(row, c) = cell;
    }
    column_ = end + 1;
    // After the last column the terminal holds a pending wrap: the position is not known.
    if (column_ > terminal_.columns) row_ = 0;
    column = end + 1;
  }
}

// The terminal's cursor follows the hardware cursor also while hidden, so that whoever takes
// the terminal next finds it where the console has it.
void Renderer::present_cursor(const HardwareCursor& cursor, std::string& out) {
  const int row = std::clamp(cursor.row, 1, std::min(screen_.rows, terminal_.rows));
  const int column = std::clamp(cursor.column, 1, std::min(screen_.columns, terminal_.columns));
  move_to(row, column, out);
  if (!cursor.visible) {
    if (cursor_visible_ != false) out += "\x1b[?25l";
    cursor_visible_ = false;
    return;
  }
  const bool underline = cursor.shape.is_underline();
  if (cursor_underline_ != underline) out += underline ? "\x1b[3 q" : "\x1b[1 q";
  cursor_underline_ = underline;
  if (cursor_visible_ != true) out += "\x1b[?25h";
  cursor_visible_ = true;
}

void Renderer::move_to(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column == 1) {
    out += '\r';
  } else if (row == row_ && column > column_ && column - column_ <= 99) {
    out += "\x1b[";
    if (column - column_ > 1) append_number(out, column - column_);
    out += 'C';
  } else {
    out += "\x1b[";
    append_number(out, row);
    if (column > 1) {
      out += ';';
      append_number(out, column);
    }
    out += 'H';
  }
  row_ = row;
  column_ = column;
}

void Renderer::set_attribute(std::uint8_t attribute, std::string& out) {
  if (attribute_ == attribute) return;
  attribute_ = attribute;
  out += "\x1b[0;3";
  out += static_cast<char>('0' + kAnsiOfPcColour[attribute & 7]);
  out += ";4";
  out += static_cast<char>('0' + kAnsiOfPcColour[(attribute >> 4) & 7]);
  if (attribute & 0x08) out += ";1";
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

std::string teletype_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == '\r' || code == '\n' || code == '\b') {
      out.push_back(c);
    } else {
      append_utf8(out, unicode_of_cp437(code));
    }
  }
  return out;
}

}  // namespace gd::platform
