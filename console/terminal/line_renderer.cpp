// A terminal without cup gets lines instead: the rows up to the cursor's, each once, with
// CR LF between them and CR to write a row again; no escape sequence at all.
#include "console/terminal/line_renderer.h"

#include <algorithm>

#include "console/pc/cp437.h"
#include "console/pc/utf8.h"

namespace gd::terminal {

std::string LineRenderer::frame(const pc::VideoMemory& video) {
  std::string out;
  if (!valid_ || video.geometry() != screen_) {
    valid_ = true;
    screen_ = video.geometry();
    rows_ = screen_.rows;
    columns_ = screen_.columns;
    shown_.reset(rows_, columns_);
    if (printed_column_ > 1) out += "\r\n";
    printed_row_ = 0;
    printed_column_ = 1;
  }
  const int shift = printed_shift(video);
  if (shift < 0) {
    if (printed_column_ > 1) out += "\r\n";
    shown_.clear();
    printed_row_ = 0;
    printed_column_ = 1;
  } else {
    follow_scroll(shift);
  }
  const int cursor_row = std::clamp(video.cursor.row, 1, rows_);
  if (printed_row_ > 0) update_current_line(video, out);
  if (printed_row_ == 0) {
    // A fresh page starts at its first row that holds anything.
    int first = 1;
    while (first < cursor_row && printed_length(video, first) == 0) ++first;
    print_row(video, first, out);
  }
  while (printed_row_ < cursor_row) {
    out += "\r\n";
    printed_column_ = 1;
    print_row(video, printed_row_ + 1, out);
  }
  if (printed_row_ == cursor_row) {
    const int column = std::clamp(video.cursor.column, 1, columns_ + 1);
    if (column < printed_column_) {
      out += '\r';
      printed_column_ = 1;
    }
    print_cells(video, printed_row_, printed_column_, column - 1, out);
  }
  return out;
}

// How far the printed rows moved up in the video since they were printed: 0 when they stand
// where they were, -1 when they changed otherwise. Blank rows fit any shift: a shift counts
// only when a row with text moved, and one that also keeps the current line's printed start
// is taken first.
int LineRenderer::printed_shift(const pc::VideoMemory& video) const {
  if (printed_row_ == 0) return 0;
  const int window_bottom = std::min(printed_row_, rows_ - 1);
  auto cells_equal = [&](int row, int printed, int columns) {
    for (int column = 1; column <= columns; ++column) {
      if (!(video.at(row, column) == shown_.at(printed, column))) return false;
    }
    return true;
  };
  int moved_only = -1;
  for (int shift = 0; shift <= std::max(0, window_bottom - 2); ++shift) {
    bool moved = true;
    bool evidence = shift == 0;  // blank rows alone do not show that anything moved
    for (int row = 1; row < printed_row_ - shift && moved; ++row) {
      moved = cells_equal(row, row + shift, columns_);
      evidence = evidence || printed_length(video, row) > 0;
    }
    if (!moved || !evidence) continue;
    if (cells_equal(printed_row_ - shift, printed_row_, printed_column_ - 1)) return shift;
    if (moved_only < 0) moved_only = shift;
  }
  return moved_only;
}

void LineRenderer::follow_scroll(int shift) {
  if (shift == 0) return;
  shown_.scroll_up(1, printed_row_, shift);
  printed_row_ -= shift;
}

// The current line as the video has it now: what was added at its end is printed on; any other
// change writes the line again from column 1, blanks over what went.
void LineRenderer::update_current_line(const pc::VideoMemory& video, std::string& out) {
  const int row = printed_row_;
  bool prefix_kept = true;
  for (int column = 1; column < printed_column_ && prefix_kept; ++column) {
    prefix_kept = video.at(row, column) == shown_.at(row, column);
  }
  int old_length = columns_;
  while (old_length > 0 && is_blank_cell(shown_.at(row, old_length))) --old_length;
  const int end = std::max(printed_length(video, row), old_length);
  if (!prefix_kept) {
    out += '\r';
    printed_column_ = 1;
    print_cells(video, row, 1, end, out);
    return;
  }
  bool rest_changed = false;
  for (int column = printed_column_; column <= end && !rest_changed; ++column) {
    rest_changed = !(video.at(row, column) == shown_.at(row, column));
  }
  if (rest_changed) print_cells(video, row, printed_column_, end, out);
}

void LineRenderer::print_row(const pc::VideoMemory& video, int row, std::string& out) {
  printed_row_ = row;
  printed_column_ = 1;
  print_cells(video, row, 1, printed_length(video, row), out);
}

int LineRenderer::printed_length(const pc::VideoMemory& video, int row) const {
  int length = columns_;
  while (length > 0 && is_blank_cell(video.at(row, length))) --length;
  return length;
}

// Columns from..to of a video row onto the current line; the cursor ends after `to`.
void LineRenderer::print_cells(const pc::VideoMemory& video, int row, int from, int to,
                               std::string& out) {
  for (int column = from; column <= std::min(to, columns_); ++column) {
    const pc::Cell cell = video.at(row, column);
    pc::append_utf8(out, pc::unicode_of_cp437(cell.character));
    shown_.at(row, column) = cell;
    printed_column_ = column + 1;
  }
}

std::string LineRenderer::release() {
  std::string out;
  // The shell starts its prompt on a line of its own.
  if (printed_column_ > 1) out += "\r\n";
  printed_row_ = 0;
  printed_column_ = 1;
  valid_ = false;
  return out;
}

}  // namespace gd::terminal
