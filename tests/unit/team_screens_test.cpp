// The team program's screens on terminals of other sizes: the layout chosen, the 40-column
// lines, pages as tall as the terminal with the key line last, and moving a line at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "teams/pages.h"
#include "teams/schedule.h"

namespace {

using gd::pc::Geometry;
using gd::teams::Layout;
using gd::teams::Page;
using gd::teams::PageKey;
using gd::teams::Schedule;

const gd::teams::Team& team(std::string_view program) { return *gd::teams::find_team(program); }
const gd::teams::Team& orioles() { return team("ALE-BAL"); }

std::uint8_t index_of(std::string_view program) {
  return static_cast<std::uint8_t>(gd::teams::find_team(program) - gd::teams::teams().data());
}

// The season lines of a screen (the rows that begin with a weekday), without indentation, in
// order.
std::vector<std::string> games_on(const Page& page, const Layout& layout) {
  std::vector<std::string> games;
  const std::string indent(layout.columns < 80 ? 0 : 2, ' ');
  for (std::size_t row = 3; row + 2 < page.rows.size(); ++row) {
    const std::string& text = page.rows[row];
    if (!text.starts_with(indent) || text.size() < indent.size() + 4) continue;
    const std::string day = text.substr(indent.size(), 4);
    for (const char* weekday : {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "}) {
      if (day == weekday) games.push_back(text.substr(indent.size()));
    }
  }
  return games;
}

std::string line_of(const gd::teams::SeasonLine& line, const Layout& layout) {
  return gd::teams::season_line_text(line, layout.columns < 80);
}

TEST(TeamLayout, EightyColumnsFromEightyOnFortyBelowAndEveryRowOfTheTerminal) {
  struct Case {
    Geometry terminal;
    Layout expected;
  };
  // clang-format off
  const Case cases[] = {
      {{80, 25}, {80, 25}}, {{80, 24}, {80, 24}}, {{132, 50}, {80, 50}},
      {{79, 25}, {40, 25}}, {{40, 25}, {40, 25}}, {{30, 20}, {40, 20}},
      {{80, 3}, {80, gd::teams::kFewestRows}},
      {{65535, 65535}, {80, gd::teams::kMostRows}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.terminal.columns) + "x" + std::to_string(c.terminal.rows));
    EXPECT_EQ(gd::teams::layout_for(c.terminal), c.expected);
  }
}

// The tallest page holds any team's whole schedule, at either width: a taller one would only
// add blank rows, and lay the season out on no fewer pages.
TEST(TeamLayout, TheTallestPageHoldsEveryTeamsWholeSchedule) {
  for (const int columns : {80, 40}) {
    for (const gd::teams::Team& team : gd::teams::teams()) {
      SCOPED_TRACE(std::string(team.program) + " at " + std::to_string(columns));
      const std::size_t pages =
          gd::teams::Schedule(team, Layout{columns, gd::teams::kMostRows}).page_count();
      EXPECT_EQ(
          pages,
          gd::teams::Schedule(team, Layout{columns, 100 * gd::teams::kMostRows}).page_count());
      EXPECT_LE(pages, 2u);  // the schedule, then the season page
    }
  }
}

TEST(TeamLayout, NarrowLinesKeepEveryFactInFortyColumns) {
  struct Case {
    gd::teams::Game game;
    std::string expected;
  };
  const Case cases[] = {
      {{4, 8, 1, true, false, index_of("ALW-CHI"), 1}, "Mon   4/8 vs CWS D"},
      {{10, 6, 0, false, true, index_of("NLE-PHI"), 162}, "Sun  10/6 at PHI N"},
      {{9, 30, 1, true, true, index_of("NLW-SF"), 150}, "Mon  9/30 vs SF  N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(gd::teams::narrow_game_line(c.game), c.expected);
    EXPECT_EQ(c.expected.size(), 18u);
  }
}

TEST(TeamLayout, TheNarrowFirstPageHasTheHeaderTheNoticeAndTheFirstGame) {
  const std::vector<Page> pages = gd::teams::pages_of(orioles(), Layout{40, 25});
  ASSERT_GE(pages.size(), 2u);
  const Page& page = pages.front();
  ASSERT_EQ(page.rows.size(), 25u);
  const std::string of = " of " + std::to_string(pages.size());
  const std::vector<std::string> expected = {
      "Baltimore Orioles          1991 Schedule",
      "American League East" + std::string(20 - 6 - of.size(), ' ') + "Page 1" + of,
      "",
      "The information used here was obtained",
      "free of charge from and is copyrighted",
      "by Retrosheet.  Interested parties may",
      "contact Retrosheet at",
      "\"www.retrosheet.org\".",
      "",
      "April",
      "Mon   4/8 vs CWS D L 1-9           0-1",
      "Wed  4/10 vs CWS N L 0-2           0-2",
      "Fri  4/12 at TEX N W 3-0           1-2",
      "Sat  4/13 at TEX N W 11-4          2-2",
      "Sun  4/14 at TEX D L 3-15          2-3",
      "Mon  4/15 at MIL D W 7-2           3-3",
      "Wed  4/17 at MIL N L 3-7           3-4",
      "Thu  4/18 at MIL D L 3-4 (11)      3-5",
      "Fri  4/19 vs TEX N W 5-0           4-5",
      "Sat  4/20 vs TEX D L 0-1           4-6",
      "Sun  4/21 vs TEX D Ppd to 8/13 (2)",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(page.rows[i], expected[i]);
  }
  EXPECT_EQ(page.rows[23], "");
  EXPECT_EQ(page.rows[24], "PgDn/Up D Date / Find S T ? Help Esc");
}

// Whatever the size: every row fits, the key line is last with a blank row above it, and the
// pages hold every season line once, in order, each under its own month, then the season.
TEST(TeamLayout, EveryLayoutsPagesHoldEveryLineOnceWithTheKeyLineLast) {
  const Layout layouts[] = {{80, 24}, {80, 25}, {80, 50}, {40, 25}, {40, 24}, {40, 7}, {80, 7}};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(std::to_string(layout.columns) + "x" + std::to_string(layout.rows));
    std::set<std::string> key_lines;
    for (const gd::teams::Team& each : gd::teams::teams()) {
      SCOPED_TRACE(std::string(each.program));
      const std::vector<Page> pages = gd::teams::pages_of(each, layout);
      std::vector<std::string> shown;
      for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const Page& page = pages[p];
        ASSERT_EQ(page.rows.size(), static_cast<std::size_t>(layout.rows));
        for (const std::string& row : page.rows) {
          ASSERT_LE(row.size(), static_cast<std::size_t>(layout.columns)) << row;
        }
        EXPECT_NE(page.rows[0].find(each.name), std::string::npos);
        EXPECT_TRUE(page.rows[1].ends_with("Page " + std::to_string(p + 1) + " of " +
                                           std::to_string(pages.size())));
        EXPECT_EQ(page.rows[page.rows.size() - 2], "");
        key_lines.insert(page.rows.back());
        const std::vector<std::string> games = games_on(page, layout);
        const bool season = page.rows[3].starts_with("1991 Season");
        // On a very short terminal Retrosheet's notice alone may fill the first pages.
        EXPECT_TRUE(!games.empty() || shown.empty() || season) << "a page without a game";
        EXPECT_TRUE(games.empty() || !season);
        shown.insert(shown.end(), games.begin(), games.end());
      }
      EXPECT_TRUE(pages.back().rows[3].starts_with("1991 Season"));
      const auto lines = gd::teams::season_lines(each);
      ASSERT_EQ(shown.size(), lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(shown[i], line_of(lines[i], layout)) << "line " << i + 1;
      }
    }
    ASSERT_EQ(key_lines.size(), 1u);
    EXPECT_NE(key_lines.begin()->find("PgDn"), std::string::npos);
    EXPECT_NE(key_lines.begin()->find("Esc"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------------------------
// Moving a line at a time

// The body rows of a screen as lines of the schedule: without a heading repeated above a
// month's games going on, and without the blank rows under the last line.
std::vector<std::string> schedule_lines(const Page& page) {
  std::vector<std::string> lines(page.rows.begin() + 3, page.rows.end() - 2);
  if (!lines.empty() && lines.front().ends_with(" (continued)")) lines.erase(lines.begin());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Every screen from the first line down to the last page's, one line key at a time.
std::vector<std::size_t> tops_going_down(const Schedule& schedule) {
  std::vector<std::size_t> tops = {0};
  for (;;) {
    const std::size_t next = schedule.top_after(PageKey::line_forward, tops.back());
    if (next == tops.back()) return tops;
    tops.push_back(next);
  }
}

TEST(TeamLines, EachLineKeyMovesTheScreenByOneRowBothWays) {
  for (const Layout layout : {Layout{80, 25}, Layout{40, 24}}) {
    SCOPED_TRACE(std::to_string(layout.columns) + "x" + std::to_string(layout.rows));
    const Schedule schedule(orioles(), layout);
    const std::vector<std::size_t> tops = tops_going_down(schedule);
    EXPECT_EQ(tops.back(), schedule.page_top(schedule.page_count() - 1));
    for (std::size_t i = 1; i < tops.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Page before = schedule.screen_at(tops[i - 1]);
      const Page after = schedule.screen_at(tops[i]);
      EXPECT_NE(before.rows, after.rows) << "a line key that changed nothing";
      // What was below the first line is now at the top (a blank between months is passed).
      std::vector<std::string> moved = schedule_lines(before);
      ASSERT_FALSE(moved.empty());
      moved.erase(moved.begin());
      if (!moved.empty() && moved.front().empty()) moved.erase(moved.begin());
      const std::vector<std::string> now = schedule_lines(after);
      ASSERT_FALSE(now.empty());
      // The season summary begins a screen of its own: nothing of the months comes along.
      if (now.front() == "1991 Season") {
        EXPECT_EQ(tops[i], schedule.season_top());
        EXPECT_EQ(schedule.top_after(PageKey::line_back, tops[i]), tops[i - 1]);
        continue;
      }
      const std::size_t common = std::min(moved.size(), now.size());
      ASSERT_GT(common, 0u);
      EXPECT_TRUE(std::equal(moved.begin(), moved.begin() + static_cast<long>(common), now.begin()))
          << "now first: " << now.front();
      EXPECT_EQ(schedule.top_after(PageKey::line_back, tops[i]), tops[i - 1]);
    }
    EXPECT_EQ(schedule.top_after(PageKey::line_back, 0), 0u);
  }
}

TEST(TeamLines, AScreenBetweenPagesCountsAsTheUpperAndPageKeysGoToPageTops) {
  const Schedule schedule(orioles(), Layout{80, 25});
  const std::size_t second = schedule.page_top(1);
  const std::size_t between = schedule.top_after(PageKey::line_forward, second);
  const Page page = schedule.screen_at(between);
  EXPECT_TRUE(page.rows[1].ends_with("Page 2 of 11"));
  // Page 2 begins with April 27; one line on, April's heading stays above April 28.
  EXPECT_EQ(page.rows[3], "April (continued)");
  EXPECT_EQ(page.rows[4], "  Sun Apr 28  vs  Milwaukee Brewers     Day    W 5-4          6-10");
  struct Case {
    PageKey key;
    std::size_t expected;
  };
  const Case cases[] = {
      {PageKey::previous, second},
      {PageKey::next, schedule.page_top(2)},
      {PageKey::first, 0},
      {PageKey::last, schedule.page_top(10)},
      {PageKey::season, schedule.season_top()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    EXPECT_EQ(schedule.top_after(c.key, between), c.expected);
  }
  EXPECT_EQ(schedule.top_after(PageKey::previous, second), 0u);
  EXPECT_EQ(schedule.top_after(PageKey::line_forward, schedule.page_top(10)),
            schedule.page_top(10));
  EXPECT_EQ(schedule.season_top(), schedule.page_top(10));
}

TEST(TeamLines, ANewLayoutShowsTheGameThatWasFirstOnTheScreen) {
  const Schedule wide(orioles(), Layout{80, 25});
  const Schedule narrow(orioles(), Layout{40, 24});
  for (std::size_t p = 0; p < wide.page_count(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::size_t top = wide.top_after(PageKey::line_forward, wide.page_top(p));
    const std::vector<std::string> before = games_on(wide.screen_at(top), wide.layout());
    const std::size_t there = wide.same_place_in(narrow, top);
    if (before.empty()) {  // the season summary: its first page in the new layout
      EXPECT_EQ(there, narrow.season_top());
      continue;
    }
    const std::vector<std::string> after = games_on(narrow.screen_at(there), narrow.layout());
    // The same line, in its 40-column form, is on the new screen.
    const auto lines = gd::teams::season_lines(orioles());
    const gd::teams::SeasonLine* first = nullptr;
    for (const gd::teams::SeasonLine& line : lines) {
      if (gd::teams::season_line_text(line, false) == before.front()) first = &line;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_NE(std::find(after.begin(), after.end(), gd::teams::season_line_text(*first, true)),
              after.end())
        << before.front() << " is not on the new screen";
  }
}

}  // namespace
