// The current game of the team pages: the highlighted line, the keys that move it, the screen
// scrolling only when it reaches an edge, page turns that keep its row, and its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teams/pages.h"
#include "teams/schedule.h"

namespace {

using gd::teams::Layout;
using gd::teams::Page;
using gd::teams::PageKey;
using gd::teams::Place;
using gd::teams::Schedule;

// The lookup's result is dereferenced unchecked, so the program string has to be one that
// find_team knows.
const gd::teams::Team& orioles() { return *gd::teams::find_team("ALE-BAL"); }

// The header is the page's second row. Taking the text after the last "Page " gives strings such
// as "1 of 11", and the 5 skips the word and its blank.
std::string page_number(const Page& page) {
  const std::string& header = page.rows.at(1);
  return header.substr(header.rfind("Page ") + 5);
}

// Builds the row the screen should hold for a game: the short form below 80 columns, or the long
// form behind a two-blank indent at 80. is_game_row relies on the same indent.
std::string shown_line(const Schedule& schedule, std::size_t item) {
  const std::string text =
      gd::teams::season_line_text(schedule.season().at(item), schedule.layout().columns < 80);
  return (schedule.layout().columns < 80 ? "" : "  ") + text;
}

// Replays the keys from the first place, each acting on the place the one before left. With no
// keys it returns the starting place.
Place after(const Schedule& schedule, const std::vector<PageKey>& keys) {
  Place place = gd::teams::first_place(schedule);
  for (const PageKey key : keys) place = gd::teams::place_after(schedule, key, place);
  return place;
}

TEST(TeamCurrentGame, KeysMoveTheHighlightAndTurnPagesKeepingItsRow) {
  using K = PageKey;
  struct Case {
    const char* what;
    Layout layout;
    std::vector<PageKey> keys;
    std::string page;
    // An empty row means "not checked" when starts has text, as for End. With starts empty too,
    // the page must have no highlight at all.
    std::optional<std::size_t> row;  // the highlighted row, from 0
    std::string starts;              // the highlighted line's beginning
  };
  // The highlight starts on row 8 and the last body row of 25 is 22, so fifteen steps of at least
  // one row each would reach 23 or more. The screen must therefore have scrolled.
  const std::vector<K> fifteen_down(15, K::line_forward);
  const std::vector<Case> cases = {
      {"start", {80, 25}, {}, "1 of 11", 8, "  Mon Apr  8  vs  Chicago White Sox"},
      {"Up at the first game", {80, 25}, {K::line_back}, "1 of 11", 8, "  Mon Apr  8"},
      {"Down", {80, 25}, {K::line_forward}, "1 of 11", 9, "  Wed Apr 10  vs  Chicago"},
      {"Down past the bottom scrolls a line",
       {80, 25},
       fifteen_down,
       "1 of 11",
       22,
       "  Sat Apr 27"},
      {"PgDn keeps the row",
       {80, 25},
       {K::line_forward, K::line_forward, K::line_forward, K::next},
       "2 of 11",
       11,
       "  Fri May  3"},
      {"PgDn: the game nearest the row, a blank there",
       {80, 25},
       {K::next},
       "2 of 11",
       7,
       "  Tue Apr 30"},
      {"PgDn, PgUp", {80, 25}, {K::next, K::previous}, "1 of 11", 8, "  Mon Apr  8"},
      {"Up past the top scrolls back",
       {80, 25},
       {K::next, K::line_back, K::line_back, K::line_back, K::line_back, K::line_back},
       "1 of 11",
       4,
       "  Wed Apr 24"},
      {"End: the last game", {80, 25}, {K::last}, "10 of 11", std::nullopt, "  Sun Oct  6"},
      {"End, Home", {80, 25}, {K::next, K::last, K::first}, "1 of 11", 8, "  Mon Apr  8"},
      {"the season page has no highlight", {80, 25}, {K::season}, "11 of 11", std::nullopt, ""},
      {"Down on the season page brings the game back",
       {80, 25},
       {K::line_forward, K::season, K::line_forward},
       "1 of 11",
       9,
       "  Wed Apr 10"},
      {"40 columns: start", {40, 25}, {}, "1 of 12", 10, "Mon   4/8 vs CWS D L 1-9"},
      {"40 columns: PgDn to the game nearest the row",
       {40, 25},
       {K::next},
       "2 of 12",
       9,
       "Tue  4/30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Schedule schedule(orioles(), c.layout);
    const Place place = after(schedule, c.keys);
    const Page page = gd::teams::screen_of(schedule, place);
    EXPECT_EQ(page_number(page), c.page);
    if (c.row) {
      EXPECT_EQ(page.highlighted, c.row);
    }
    // Any row starts with an empty string, so these cases check the missing highlight instead and
    // skip the line comparison, which needs a row to look at.
    if (c.starts.empty()) {
      if (!c.row) {
        EXPECT_FALSE(page.highlighted.has_value());
      }
      continue;
    }
    ASSERT_TRUE(page.highlighted.has_value());
    const std::string& row = page.rows.at(*page.highlighted);
    EXPECT_TRUE(row.starts_with(c.starts)) << row;
    EXPECT_EQ(row, shown_line(schedule, place.current));
    // Compares addresses, not contents: current_line has to return the schedule's own element, the
    // one place.current indexes, and not a copy.
    EXPECT_EQ(&gd::teams::current_line(schedule, place), &schedule.season().at(place.current));
  }
}

// Down from the first game to the last, and Up back, for every team at both widths: each game in
// turn is highlighted on the screen, and the screen moves only when the highlight would leave
// it, by as little as shows it again.
TEST(TeamCurrentGame, DownAndUpWalkEveryGameScrollingOnlyAtTheEdges) {
  for (const Layout layout : {Layout{80, 25}, Layout{40, 24}}) {
    for (const gd::teams::Team& team : gd::teams::teams()) {
      SCOPED_TRACE(std::string(team.program) + " at " + std::to_string(layout.columns));
      const Schedule schedule(team, layout);
      const std::size_t games = schedule.season().size();
      // Rows count from 0. Of 25 rows the body takes 3 to 22, leaving three rows above it and two
      // below.
      const std::size_t first_body = 3, last_body = static_cast<std::size_t>(layout.rows) - 3;
      Place place = gd::teams::first_place(schedule);
      // The order matters, because place carries over from one pass to the next: the way up starts
      // at the last game, where the way down ended.
      for (const PageKey key : {PageKey::line_forward, PageKey::line_back}) {
        const bool down = key == PageKey::line_forward;
        // One step fewer than there are games ends exactly on the last or first game, so the
        // current index never goes below zero on the way up.
        for (std::size_t step = 1; step < games; ++step) {
          const Page before = gd::teams::screen_of(schedule, place);
          const Place next = gd::teams::place_after(schedule, key, place);
          ASSERT_EQ(next.current, down ? place.current + 1 : place.current - 1);
          const Page page = gd::teams::screen_of(schedule, next);
          ASSERT_TRUE(page.highlighted.has_value()) << "game " << next.current;
          ASSERT_GE(*page.highlighted, first_body);
          ASSERT_LE(*page.highlighted, last_body);
          ASSERT_EQ(page.rows[*page.highlighted], shown_line(schedule, next.current));
          if (next.top != place.top) {
            // It moved because the game was off the old screen, and it shows it at the edge.
            EXPECT_FALSE(schedule.row_of(place.top, next.current).has_value());
            if (down) {
              // The least scrolling down: with the top one line further back, the game would still
              // be off the screen.
              const std::size_t nearer = schedule.top_after(PageKey::line_back, next.top);
              EXPECT_FALSE(schedule.row_of(nearer, next.current).has_value()) << next.current;
            } else {
              // Going up, the least scrolling puts the game first in the body, so the game before
              // it must still be out of sight.
              EXPECT_FALSE(schedule.row_of(next.top, next.current - 1).has_value()) << next.current;
            }
          } else {
            // A month's blank and heading may lie between two games.
            EXPECT_EQ(*page.highlighted > *before.highlighted, down);
          }
          place = next;
        }
        // One press more than the walk needed must leave the same game current, at the last game
        // going down and at the first going up.
        EXPECT_EQ(gd::teams::place_after(schedule, key, place).current, place.current)
            << "the ends stop it";
      }
      EXPECT_EQ(place.current, 0u);
    }
  }
}

// Tells a game's row from blanks and month headings by the weekday and blank after the indent: "
// Mon Apr  8" at 80 columns gives "Mon ". The length test comes first because substr throws when
// it starts past the end of the row.
bool is_game_row(const std::string& row, const Layout& layout) {
  const std::size_t indent = layout.columns < 80 ? 0 : 2;
  if (row.size() < indent + 4) return false;
  const std::string day = row.substr(indent, 4);
  for (const char* weekday : {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "}) {
    if (day == weekday) return true;
  }
  return false;
}

// Turning the pages keeps the highlight on its row where that row holds a game, else on the
// game nearest to it (the lower of two as near); back again, the same game is current.
TEST(TeamCurrentGame, PageTurnsKeepTheRowAndComeBackToTheSameGame) {
  for (const Layout layout : {Layout{80, 25}, Layout{80, 24}, Layout{40, 25}}) {
    SCOPED_TRACE(std::to_string(layout.columns) + "x" + std::to_string(layout.rows));
    const Schedule schedule(orioles(), layout);
    Place place = gd::teams::first_place(schedule);
    for (int i = 0; i < 5; ++i)
      place = gd::teams::place_after(schedule, PageKey::line_forward, place);
    // The row that every later turn aims for, taken after five Downs so that it differs from the
    // starting row.
    const std::size_t row = place.row;
    std::vector<std::size_t> currents;
    for (;;) {
      const Place next = gd::teams::place_after(schedule, PageKey::next, place);
      const Page shown = gd::teams::screen_of(schedule, next);
      // The place is advanced only after this check, so on leaving the loop it still stands on the
      // last page with a highlight, ready for the way back.
      if (!shown.highlighted) break;  // the season summary
      // Saves the game being left, not the one arrived at, so the list can be unwound from its end
      // by PgUp.
      currents.push_back(place.current);
      place = next;
      SCOPED_TRACE(page_number(shown));
      std::optional<std::size_t> nearest;
      for (std::size_t at = 0; at < shown.rows.size(); ++at) {
        // The distance is unsigned, so the smaller is taken from the larger: row 13 against 10
        // gives 3, where 10 - 13 would wrap to a huge number.
        const auto away = [&](std::size_t r) { return r > row ? r - row : row - r; };
        // Rows are read from the top, and <= lets a later row replace one as near. With the wanted
        // row 10 and games on 9 and 11, the result is 11.
        if (is_game_row(shown.rows[at], layout) && (!nearest || away(at) <= away(*nearest))) {
          nearest = at;
        }
      }
      EXPECT_EQ(shown.highlighted, nearest);
      // The place remembers the wanted row even when the highlight had to settle on a neighbour.
      // Otherwise the row would drift with each page turned.
      EXPECT_EQ(place.row, row);
    }
    // Keeps the test from passing on an early end of the loop, with hardly a page turned.
    EXPECT_GE(currents.size(), 9u);
    while (!currents.empty()) {
      place = gd::teams::place_after(schedule, PageKey::previous, place);
      EXPECT_EQ(place.current, currents.back());
      currents.pop_back();
    }
  }
}

TEST(TeamCurrentGame, TheHighlightIsABlackOnLightGreyBarAcrossTheRow) {
  const Schedule schedule(orioles(), Layout{80, 25});
  const Page page = gd::teams::screen_of(schedule, gd::teams::first_place(schedule));
  gd::pc::VideoMemory video(gd::pc::Geometry{80, 25});
  gd::teams::draw_page(page, video);
  for (int row = 1; row <= 25; ++row) {
    // Video rows count from 1 and page rows from 0, so the highlight on page row 8 is drawn on
    // video row 9. All 80 columns are checked, including those past the end of the text.
    const std::uint8_t expected = row == 9 ? gd::pc::kReverseAttribute : gd::pc::kNormalAttribute;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(video.at(row, column).attribute, expected) << row << "," << column;
    }
  }
  EXPECT_TRUE(video.row_text(9).starts_with("  Mon Apr  8  vs  Chicago White Sox"));
}

// Laid out anew (a resize), the same game stays current and in sight.
TEST(TeamCurrentGame, ANewLayoutKeepsTheCurrentGameInSight) {
  const Schedule tall(orioles(), Layout{80, 50});
  Place place = gd::teams::first_place(tall);
  for (int i = 0; i < 40; ++i) place = gd::teams::place_after(tall, PageKey::line_forward, place);
  // The 7-row layout is the tight one: by the rows - 3 bound used above, its body is only rows 3
  // and 4.
  for (const Layout layout : {Layout{80, 24}, Layout{40, 25}, Layout{80, 7}}) {
    SCOPED_TRACE(std::to_string(layout.columns) + "x" + std::to_string(layout.rows));
    const Schedule other(orioles(), layout);
    // Both schedules are passed because the place was made for the tall layout. The current game's
    // index must carry over unchanged, while the top has to be one that shows the game in the new
    // layout.
    const Place there = gd::teams::same_place_in(tall, other, place);
    EXPECT_EQ(there.current, place.current);
    EXPECT_TRUE(other.row_of(there.top, there.current).has_value());
  }
}

}  // namespace
