#include "console/terminal/scroll_choice.h"

#include <algorithm>
#include <cstdlib>

#include "console/terminal/shown_cells.h"

namespace gd::terminal {
namespace {

constexpr std::size_t kShiftsWeighed = 4;
constexpr int kRowsLookedAt = 4;  // rows to draw whose sources suggest the shifts

std::size_t index(int row) { return static_cast<std::size_t>(row); }

// The two frames, with what each row costs drawn where it is; vectors indexed by row from 1.
struct Frames {
  Frames(const FrameRows& wanted_rows, const FrameRows& shown_rows, const ScrollCosts& costs_of)
      : wanted(wanted_rows),
        shown(shown_rows),
        costs(costs_of),
        rows(wanted_rows.count()),
        columns(wanted_rows.columns),
        blank_row(static_cast<std::size_t>(columns), kBlankCell),
        unshifted(index(rows) + 1),
        blank(index(rows) + 1) {
    for (int row = 1; row <= rows; ++row) {
      unshifted[index(row)] = cost(row, shown.row(row));
      blank[index(row)] = same_cells(wanted.row(row), blank_row.data(), columns);
    }
  }

  int cost(int row, const pc::Cell* over) const {
    return draw_cost(wanted.row(row), over, columns, costs);
  }
  bool changed() const {
    return std::any_of(unshifted.begin(), unshifted.end(), [](int cost) { return cost != 0; });
  }

  const FrameRows& wanted;
  const FrameRows& shown;
  const ScrollCosts& costs;
  const int rows;
  const int columns;
  const std::vector<pc::Cell> blank_row;
  std::vector<int> unshifted;  // the row's cost drawn over what it shows
  std::vector<bool> blank;     // the row must become blank
};

// The shifts that bring the first rows to be drawn from rows shown elsewhere, the nearest
// first: a row that is new, or that repeats one further away, leaves the decision to the next.
std::vector<int> shifts_to_weigh(const Frames& frames) {
  const int rows = frames.rows;
  auto same = [&](int row, int source) {
    return same_cells(frames.wanted.row(row), frames.shown.row(source), frames.columns);
  };
  std::vector<int> shifts;
  auto consider = [&](int shift) {
    if (shifts.size() < kShiftsWeighed &&
        std::find(shifts.begin(), shifts.end(), shift) == shifts.end()) {
      shifts.push_back(shift);
    }
  };
  int rows_looked_at = 0;
  for (int row = 1; row <= rows && rows_looked_at < kRowsLookedAt && shifts.size() < kShiftsWeighed;
       ++row) {
    if (frames.blank[index(row)] || frames.unshifted[index(row)] == 0) continue;
    ++rows_looked_at;
    for (int distance = 1; distance < rows && shifts.size() < kShiftsWeighed; ++distance) {
      if (row + distance <= rows && same(row, row + distance)) consider(distance);
      if (row - distance >= 1 && frames.costs.scroll_down && same(row, row - distance))
        consider(-distance);
    }
  }
  return shifts;
}

// Each row's saving where it is freed by the scroll, summed from row 1. Without bce a freed
// row is erased in the terminal's default colours and written again in full.
std::vector<int> freed_sums(const Frames& frames) {
  const int erased_cost = frames.columns + frames.costs.move;
  std::vector<int> freed(index(frames.rows) + 1);
  for (int row = 1; row <= frames.rows; ++row) {
    const int blank_cost = !frames.costs.back_colour_erase ? erased_cost
                           : frames.blank[index(row)]      ? 0
                                                      : frames.cost(row, frames.blank_row.data());
    freed[index(row)] = freed[index(row - 1)] + frames.unshifted[index(row)] - blank_cost;
  }
  return freed;
}

// Each row's saving where it shows the content shifted by `shift`, summed from row 1.
std::vector<int> moved_sums(const Frames& frames, int shift) {
  std::vector<int> moved(index(frames.rows) + 1);
  for (int row = 1; row <= frames.rows; ++row) {
    const int source = row + shift;
    const int cost = source < 1 || source > frames.rows
                         ? frames.unshifted[index(row)]
                         : frames.cost(row, frames.shown.row(source));
    moved[index(row)] = moved[index(row - 1)] + frames.unshifted[index(row)] - cost;
  }
  return moved;
}

struct Best {
  std::optional<Scroll> scroll;
  int saving = 0;
};

// The best region for `shift`, in one pass over the rows: a region's saving is a difference of
// two sums.
void weigh_regions(const Frames& frames, int shift, const std::vector<int>& freed,
                   std::optional<ScrollRegion> current, Best& best) {
  const std::vector<int> moved = moved_sums(frames, shift);
  const auto at = [&](const std::vector<int>& sums, int row) { return sums[index(row)]; };
  const int height = std::abs(shift);
  // The region [top, bottom]: moving up, rows top..bottom-height show the rows below them
  // and the last `height` rows are freed; moving down, the first `height` are freed.
  auto saving_of = [&](int top, int bottom) {
    if (shift > 0) {
      return at(moved, bottom - height) - at(moved, top - 1) + at(freed, bottom) -
             at(freed, bottom - height);
    }
    return at(freed, top + height - 1) - at(freed, top - 1) + at(moved, bottom) -
           at(moved, top + height - 1);
  };
  auto weigh = [&](ScrollRegion region) {
    const bool new_region = !current || *current != region;
    const int net = saving_of(region.top, region.bottom) - frames.costs.scroll -
                    (new_region ? frames.costs.region : 0);
    if (net > best.saving) {
      best.saving = net;
      best.scroll = Scroll{region, shift};
    }
  };
  // The part of a region's saving that its top decides; for each bottom, the best top of
  // those that leave a row to move is the best of the one before and the one just added.
  auto top_part = [&](int top) {
    return shift > 0
               ? -at(moved, top - 1)
               : at(freed, top + height - 1) - at(freed, top - 1) - at(moved, top + height - 1);
  };
  int best_top = 1;
  for (int bottom = height + 1; bottom <= frames.rows; ++bottom) {
    if (top_part(bottom - height) > top_part(best_top)) best_top = bottom - height;
    weigh(ScrollRegion{best_top, bottom});
  }
  // The region the terminal has already costs no new one.
  if (current && current->bottom - current->top + 1 > height) weigh(*current);
}

}  // namespace

int draw_cost(const pc::Cell* wanted, const pc::Cell* shown, int columns,
              const ScrollCosts& costs) {
  if (same_cells(wanted, shown, columns)) return 0;
  int cost = 0;
  int last_written = -costs.bridge_gap - 2;  // the last cell of the run being written
  for (int column = 0; column < columns; ++column) {
    if (wanted[column] == shown[column]) continue;
    const int gap = column - last_written - 1;
    cost += gap > costs.bridge_gap ? costs.move + 1 : gap + 1;
    last_written = column;
  }
  return cost;
}

// A shift moves the region's content up (`rows` above 0: ind, as a line end does) or down
// (below 0: ri, as a pager going back a line does); the rows it frees are blank. Only a few
// shifts are weighed, those that bring the first rows to be drawn from rows shown elsewhere,
// each in one pass over the rows for its best region: on a terminal of thousands of rows,
// trying every region and shift would cost their square.
std::optional<Scroll> best_scroll(const FrameRows& wanted, const FrameRows& shown,
                                  std::optional<ScrollRegion> region, const ScrollCosts& costs) {
  const Frames frames(wanted, shown, costs);
  if (!frames.changed()) return std::nullopt;
  const std::vector<int> shifts = shifts_to_weigh(frames);
  if (shifts.empty()) return std::nullopt;
  const std::vector<int> freed = freed_sums(frames);
  Best best;
  for (const int shift : shifts) weigh_regions(frames, shift, freed, region, best);
  return best.scroll;
}

}  // namespace gd::terminal
