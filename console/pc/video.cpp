/*
 * Keeps the cells row after row in one vector, so blanking and scrolling work on unbroken runs of
 * cells found through index().
 */
#include "console/pc/video.h"

#include <algorithm>

namespace gd::pc {

VideoMemory::VideoMemory(Geometry geometry)
    : geometry_(geometry), cells_(static_cast<std::size_t>(geometry.columns * geometry.rows)) {}

void VideoMemory::set_mode(Geometry geometry) {
  geometry_ = geometry;
  // Every cell is reset, and a span or reference taken earlier from cells() or at() may no longer
  // be valid.
  cells_.assign(
      static_cast<std::size_t>(geometry.columns) * static_cast<std::size_t>(geometry.rows), Cell{});
}

void VideoMemory::blank(int top, int left, int bottom, int right, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    auto first = cells_.begin() + static_cast<std::ptrdiff_t>(index(row, left));
    std::fill(first, first + (right - left + 1), Cell{' ', attribute});
  }
}

void VideoMemory::scroll_up(int top, int bottom, std::uint8_t attribute) {
  if (bottom > top) {
    auto destination = cells_.begin() + static_cast<std::ptrdiff_t>(index(top, 1));
    auto source = cells_.begin() + static_cast<std::ptrdiff_t>(index(top + 1, 1));
    auto end = cells_.begin() + static_cast<std::ptrdiff_t>(index(bottom, 1)) + geometry_.columns;
    // The ranges overlap; a front-to-back move works because the destination lies before the
    // source.
    std::move(source, end, destination);
  }
  // With top equal to bottom nothing has moved, and this alone clears the row.
  blank(bottom, 1, bottom, geometry_.columns, attribute);
}

std::string VideoMemory::row_text(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(geometry_.columns));
  for (int column = 1; column <= geometry_.columns; ++column) {
    text.push_back(static_cast<char>(at(row, column).character));
  }
  return text;
}

}  // namespace gd::pc
