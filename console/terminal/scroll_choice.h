// Whether a frame is cheaper to bring about by scrolling part of the terminal first, and which
// part by how much: a function of what the terminal shows, what it is to show and what the
// terminal's bytes cost, so that its choices can be put to crafted frames.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "console/pc/video.h"

namespace gd::terminal {

// A frame as its rows, row 1 first, each `columns` cells.
struct FrameRows {
  std::vector<const pc::Cell*> rows;
  int columns = 0;

  int count() const { return static_cast<int>(rows.size()); }
  const pc::Cell* row(int number) const { return rows[static_cast<std::size_t>(number - 1)]; }
};

struct ScrollRegion {
  int top;
  int bottom;
  friend bool operator==(const ScrollRegion&, const ScrollRegion&) = default;
};

struct Scroll {
  ScrollRegion region;
  int rows;  // the content moves up by this many rows; down, when below 0
  friend bool operator==(const Scroll&, const Scroll&) = default;
};

// What the terminal's bytes cost, about, and what it can do.
struct ScrollCosts {
  int bridge_gap = 5;  // equal cells cheaper to write again than to jump over
  int move = 6;        // bytes a cursor move costs
  int scroll = 10;     // bytes a scroll costs: the cursor to the margin, ind or ri
  int region = 8;      // bytes a new scroll region costs besides
  // Erasing gives blanks in light grey on black (bce); without, a freed row is in the
  // terminal's default colours and is written again in full.
  bool back_colour_erase = true;
  bool scroll_down = true;  // the terminal has ri
};

// The bytes a row costs to draw over what the terminal shows there, about: a cursor move to
// each run of cells that differ, and the run, with the short gaps in it.
int draw_cost(const pc::Cell* wanted, const pc::Cell* shown, int columns, const ScrollCosts& costs);

// The scroll that leaves the fewest bytes to draw, with what the scroll itself costs; none
// when drawing alone is as cheap. `shown` and `wanted` have the same rows and columns;
// `region` is the terminal's scroll region, which costs no new one.
std::optional<Scroll> best_scroll(const FrameRows& wanted, const FrameRows& shown,
                                  std::optional<ScrollRegion> region, const ScrollCosts& costs);

}  // namespace gd::terminal
