// What a terminal shows, as a renderer remembers it: a grid of cells, 1-based like the video
// memory, that the renderer compares the next frame with.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "console/pc/video.h"

namespace gd::terminal {

inline constexpr pc::Cell kBlankCell{' ', pc::kNormalAttribute};

inline bool is_blank_cell(const pc::Cell& cell) { return cell == kBlankCell; }

static_assert(sizeof(pc::Cell) == 2, "rows of cells are compared as bytes");

inline bool same_cells(const pc::Cell* a, const pc::Cell* b, int count) {
  return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(pc::Cell)) == 0;
}

class ShownCells {
 public:
  // `rows` x `columns` blank cells.
  void reset(int rows, int columns) {
    columns_ = columns;
    cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), kBlankCell);
  }
  void clear() { std::fill(cells_.begin(), cells_.end(), kBlankCell); }

  pc::Cell& at(int row, int column) { return cells_[index(row, column)]; }
  const pc::Cell& at(int row, int column) const { return cells_[index(row, column)]; }

  // The cells of `row`, left to right.
  const pc::Cell* row_cells(int row) const { return cells_.data() + index(row, 1); }

  // Rows top..bottom move up by `rows`, as the terminal scrolls them; the freed rows are blank.
  void scroll_up(int top, int bottom, int rows) {
    std::move(row_begin(top + rows), row_begin(bottom + 1), row_begin(top));
    std::fill(row_begin(bottom - rows + 1), row_begin(bottom + 1), kBlankCell);
  }
  // Rows top..bottom move down by `rows`; the freed rows at the top are blank.
  void scroll_down(int top, int bottom, int rows) {
    std::move_backward(row_begin(top), row_begin(bottom - rows + 1), row_begin(bottom + 1));
    std::fill(row_begin(top), row_begin(top + rows), kBlankCell);
  }

 private:
  std::vector<pc::Cell>::iterator row_begin(int row) {
    return cells_.begin() + static_cast<std::ptrdiff_t>(row - 1) * columns_;
  }
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
  }

  int columns_ = 0;
  std::vector<pc::Cell> cells_;
};

}  // namespace gd::terminal
