// The renderer's choice between scrolling part of the terminal and drawing the rows again, on
// crafted frames whose bytes are counted by hand: at the renderer's costs a redraw of a row
// that differs in its first n cells costs a cursor move (6) and the n cells, a scroll 10 and
// a new scroll region 8 more.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/terminal/scroll_choice.h"

namespace gd::terminal {

void PrintTo(const Scroll& scroll, std::ostream* os) {
  *os << "Scroll{" << scroll.region.top << ".." << scroll.region.bottom << " by " << scroll.rows
      << "}";
}

namespace {

// A frame written as text, one string a row, every cell light grey on black.
class Frame {
 public:
  explicit Frame(const std::vector<std::string>& rows) {
    for (const std::string& text : rows) {
      std::vector<pc::Cell>& cells = cells_.emplace_back();
      for (const char c : text) cells.push_back(pc::Cell{static_cast<std::uint8_t>(c)});
    }
  }
  FrameRows rows() const {
    FrameRows frame{.rows = {}, .columns = static_cast<int>(cells_.front().size())};
    for (const std::vector<pc::Cell>& row : cells_) frame.rows.push_back(row.data());
    return frame;
  }

 private:
  std::vector<std::vector<pc::Cell>> cells_;
};

struct Case {
  const char* name;
  std::vector<std::string> shown;
  std::vector<std::string> wanted;
  std::optional<ScrollRegion> region;  // the terminal's, before the frame
  ScrollCosts costs;
  std::optional<Scroll> expected;
};

TEST(ScrollChoice, ScrollsWhereItSavesMoreThanItCosts) {
  ScrollCosts no_bce;
  no_bce.back_colour_erase = false;
  ScrollCosts no_ri;
  no_ri.scroll_down = false;
  // Moving up one row, the first row saves its 1 cell and a move (7), the freed row its W
  // cells and a move: 13 + W against the 18 of a scroll in a new region.
  // clang-format off
  const Case cases[] = {
      {"up, 5 columns: saves 18, as much as it costs", {"xaaaa", "yaaaa"}, {"yaaaa", "     "},
       std::nullopt, {}, std::nullopt},
      {"up, 6 columns: saves 19", {"xaaaaa", "yaaaaa"}, {"yaaaaa", "      "},
       std::nullopt, {}, Scroll{{1, 2}, 1}},
      {"down, 5 columns: saves 18", {"yaaaa", "xaaaa"}, {"     ", "yaaaa"},
       std::nullopt, {}, std::nullopt},
      {"down, 6 columns: saves 19", {"yaaaaa", "xaaaaa"}, {"      ", "yaaaaa"},
       std::nullopt, {}, Scroll{{1, 2}, -1}},
      {"down, 6 columns, without ri", {"yaaaaa", "xaaaaa"}, {"      ", "yaaaaa"},
       std::nullopt, no_ri, std::nullopt},
      {"up, 5 columns, in the region the terminal has: saves 18 of 10", {"xaaaa", "yaaaa"},
       {"yaaaa", "     "}, ScrollRegion{1, 2}, {}, Scroll{{1, 2}, 1}},
      {"up, 5 columns, in another region than the terminal's", {"xaaaa", "yaaaa"},
       {"yaaaa", "     "}, ScrollRegion{2, 2}, {}, std::nullopt},
      // Without bce the freed row is written in full (W + 6), which its blanks save nothing of.
      {"up, 6 columns, without bce: saves 7", {"xaaaaa", "yaaaaa"}, {"yaaaaa", "      "},
       std::nullopt, no_bce, std::nullopt},
      {"up in the region, without bce: the first row saves 4 cells and a move, 10 of 10",
       {"xxxxaaaa", "yyyyaaaa"}, {"yyyyaaaa", "        "}, ScrollRegion{1, 2}, no_bce, std::nullopt},
      {"up in the region, without bce: 5 cells and a move, 11 of 10",
       {"xxxxxaaa", "yyyyyaaa"}, {"yyyyyaaa", "        "}, ScrollRegion{1, 2}, no_bce, Scroll{{1, 2}, 1}},
      // A text window over a status row that stays: the window scrolls alone.
      {"the rows above a status row", {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "ssssssssss"},
       {"bbbbbbbbbb", "cccccccccc", "          ", "ssssssssss"}, std::nullopt, {}, Scroll{{1, 3}, 1}},
      {"two rows up", {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd"},
       {"cccccccccc", "dddddddddd", "          ", "          "}, ScrollRegion{1, 4}, {}, Scroll{{1, 4}, 2}},
      {"nothing changed", {"aaaaaa", "bbbbbb"}, {"aaaaaa", "bbbbbb"}, std::nullopt, {}, std::nullopt},
      {"no row shown elsewhere", {"aaaaaa", "bbbbbb"}, {"cccccc", "dddddd"}, std::nullopt, {},
       std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame shown(c.shown);
    const Frame wanted(c.wanted);
    EXPECT_EQ(best_scroll(wanted.rows(), shown.rows(), c.region, c.costs), c.expected);
  }
}

}  // namespace
}  // namespace gd::terminal
