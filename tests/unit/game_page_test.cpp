// The game page: every game of the season and the postseason against the game log's own lines
// (read here from the copied sources, not through the converter), at both widths; a few known
// games whole; the rare shapes (19 innings, an inning of ten runs, a protest, a make-up, a move).
#include "teams/game_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "teams/pages.h"
#include "tools/schedule_format.h"

namespace {

using gd::teams::GameRef;

const std::filesystem::path kSourceDir =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "teams" / "data" /
    "source" / "season1991";

std::vector<std::vector<std::string>> csv_rows(const std::string& name) {
  std::ifstream in(kSourceDir / name, std::ios::binary);
  std::vector<std::vector<std::string>> rows;
  std::string line, error;
  while (std::getline(in, line)) {
    const auto fields = gd::tools::split_csv_line(line, error);
    if (fields) rows.emplace_back(fields->begin(), fields->end());
  }
  return rows;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.starts_with(start); });
}

std::string time_text(const std::string& minutes) {
  if (minutes.empty()) return "";
  const int m = std::stoi(minutes);
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", m / 60, m % 60);
  return text;
}

// What a page must show of one game log line (the 31-field regular season's or the 161-field
// postseason's, their fields counted from 0 as Retrosheet's from 1) and its totals' hits and
// errors: the R H E at the end of each line score row, the pitchers of record, the attendance
// and the time.
struct Expected {
  std::string visitor, home;  // Retrosheet codes
  std::string visitor_rhe, home_rhe;
  std::string winner, loser, saver;
  std::string attendance, time;
  bool first_of_two = false;  // a doubleheader's first game, whose crowd the second's counts
};

std::string rhe(const std::string& r, const std::string& h, const std::string& e) {
  char text[32];
  std::snprintf(text, sizeof text, "%5s%3s%3s", r.c_str(), h.c_str(), e.c_str());
  return text;
}

// The last of the line score's rows for the team carries R H E (an earlier block has none);
// the totals below have a heading of their own.
std::string line_score_row(const std::vector<std::string>& page, const std::string& code) {
  std::string row;
  for (const std::string& line : page) {
    if (line.starts_with("    AB")) break;
    if (line.find_first_not_of("0123456789x ", 4) != std::string::npos) continue;
    if (line.starts_with(code + " ")) row = line;
  }
  return row;
}

// "Attendance 50,213   Time 2:35", as much of it as the game log knows.
std::string figures_of(const Expected& e) {
  std::string figures;
  if (e.attendance == "0" && e.first_of_two) figures = "Attendance: see game 2";
  if (!e.attendance.empty() && e.attendance != "0") {
    figures = "Attendance " +
              gd::teams::with_thousands(static_cast<unsigned long>(std::stol(e.attendance)));
  }
  if (!e.time.empty()) figures += (figures.empty() ? "Time " : "   Time ") + e.time;
  return figures;
}

void expect_page_shows(const std::vector<std::string>& page, const Expected& e, std::size_t width) {
  for (const std::string& line : page) EXPECT_LE(line.size(), width) << line;
  const std::string visitor_row = line_score_row(page, e.visitor);
  const std::string home_row = line_score_row(page, e.home);
  EXPECT_TRUE(visitor_row.ends_with(e.visitor_rhe)) << visitor_row << " / " << e.visitor_rhe;
  EXPECT_TRUE(home_row.ends_with(e.home_rhe)) << home_row << " / " << e.home_rhe;
  EXPECT_TRUE(has_line_starting(page, "W " + e.winner + " (")) << e.winner;
  EXPECT_TRUE(has_line_starting(page, "L " + e.loser + " (")) << e.loser;
  if (e.saver.empty() || e.saver == "(none)") {
    EXPECT_FALSE(has_line_starting(page, "S "));
  } else {
    EXPECT_TRUE(has_line_starting(page, "S " + e.saver + " (")) << e.saver;
  }
  const std::string figures = figures_of(e);
  if (!figures.empty()) {
    EXPECT_TRUE(has_line_starting(page, figures)) << figures;
  }
}

TEST(GamePage, EveryGameShowsTheGameLogsFiguresAtBothWidths) {
  const auto games = csv_rows("gamelog1991.csv");
  const auto box = csv_rows("gamelog1991-box.csv");
  ASSERT_EQ(games.size(), 2104u);
  ASSERT_EQ(box.size(), games.size());
  ASSERT_EQ(gd::teams::games_played().size(), games.size());
  for (std::size_t i = 0; i < games.size(); ++i) {
    const auto& g = games[i];
    const auto& b = box[i];
    const Expected e{g[3],
                     g[6],
                     rhe(g[9], b[5], b[28]),
                     rhe(g[10], b[33], b[56]),
                     g[22],
                     g[24],
                     g[26],
                     g[17],
                     time_text(g[18]),
                     g[1] == "1"};
    // The game log lists a doubleheader's games in its own order; the page's game is found by
    // its date, game of the day and teams.
    const auto& played = gd::teams::games_played();
    std::size_t index = played.size();
    for (std::size_t p = 0; p < played.size(); ++p) {
      char key[32];
      std::snprintf(key, sizeof key, "1991%02u%02u%u", unsigned{played[p].month},
                    unsigned{played[p].day}, unsigned{played[p].game_of_day});
      if (key == g[0] + g[1] && gd::teams::teams()[played[p].home].code == g[6] &&
          gd::teams::teams()[played[p].visitor].code == g[3])
        index = p;
    }
    ASSERT_LT(index, played.size()) << g[0];
    SCOPED_TRACE(g[0] + " " + g[3] + " at " + g[6]);
    expect_page_shows(gd::teams::game_page_lines({false, index}, false), e, 77);
    expect_page_shows(gd::teams::game_page_lines({false, index}, true), e, 40);
  }
}

TEST(GamePage, EveryPostseasonGameShowsItsLogLineAtBothWidths) {
  const auto games = csv_rows("postseason1991.csv");
  ASSERT_EQ(games.size(), 19u);
  ASSERT_EQ(gd::teams::postseason_games().size(), games.size());
  for (std::size_t i = 0; i < games.size(); ++i) {
    const auto& g = games[i];
    // The box fields start at 21 (the visitors') and 49 (the home team's): H second, E 25th.
    const Expected e{g[3],  g[6],  rhe(g[9], g[22], g[45]), rhe(g[10], g[50], g[73]), g[94], g[96],
                     g[98], g[17], time_text(g[18])};
    SCOPED_TRACE(g[0] + " " + g[3] + " at " + g[6]);
    expect_page_shows(gd::teams::game_page_lines({true, i}, false), e, 77);
    expect_page_shows(gd::teams::game_page_lines({true, i}, true), e, 40);
  }
}

TEST(GamePage, TheOriolesOpenerWhole) {
  const std::vector<std::string> wide = {
      "Chicago White Sox at Baltimore Orioles",
      "Mon Apr 8 (Day), Memorial Stadium, Baltimore",
      "Attendance 50,213   Time 2:35",
      "",
      "    123 456 789    R  H  E",
      "CHA 030 005 010    9 10  0",
      "BAL 100 000 000    1  4  1",
      "",
      "W Jack McDowell (1-0)",
      "L Jeff Ballard (0-1)",
      "Starters: CHA Jack McDowell, BAL Jeff Ballard",
      "",
      "CHA  1-0, tied for 1st",
      "BAL  0-1, tied for 4th, 1 GB",
      "",
      "    AB  H 2B 3B HR BB SO LOB  E",
      "CHA 37 10  1  0  2  1  4   2  0",
      "BAL 31  4  2  0  0  1 10   4  1",
  };
  EXPECT_EQ(gd::teams::game_page_lines({false, 0}, false), wide);
  const std::vector<std::string> narrow = gd::teams::game_page_lines({false, 0}, true);
  EXPECT_TRUE(has_line(narrow, "Starters CHA Jack McDowell"));
  EXPECT_TRUE(has_line(narrow, "         BAL Jeff Ballard"));
  EXPECT_TRUE(has_line(narrow, "CHA 030 005 010    9 10  0"));
}

// The index of the regular-season game on the date between the teams (Retrosheet codes).
std::size_t game_index(int month, int day, std::string_view visitor, std::string_view home,
                       int game_of_day = 0) {
  const auto games = gd::teams::games_played();
  for (std::size_t i = 0; i < games.size(); ++i) {
    const auto& g = games[i];
    if (g.month == month && g.day == day && g.game_of_day == game_of_day &&
        gd::teams::teams()[g.visitor].code == visitor && gd::teams::teams()[g.home].code == home)
      return i;
  }
  return games.size();
}

TEST(GamePage, TheRareShapesOfAGame) {
  struct Case {
    const char* what;
    GameRef game;
    bool narrow;
    std::vector<std::string> lines;  // each on the page
  };
  const std::size_t longest = game_index(5, 1, "CHA", "MIL");
  const std::size_t ten_runs = game_index(4, 18, "DET", "CHA");
  // clang-format off
  const Case cases[] = {
      {"19 innings on 80 columns, in one block", {false, longest}, false,
       {"    123 456 789 012 345 678 9    R  H  E",
        "CHA 302 000 100 000 003 000 0    9 19  1",
        "MIL 000 060 000 000 003 000 1   10 18  1", "Extra innings: 19"}},
      {"19 innings on 40 columns, nine, then the ten that fit", {false, longest}, true,
       {"    123 456 789", "CHA 302 000 100", "    012 345 678 9    R  H  E",
        "CHA 000 003 000 0    9 19  1"}},
      {"an inning of ten runs: two columns an inning", {false, ten_runs}, false,
       {"     1 2 3  4 5 6  7 8 9    R  H  E", "DET  0 0 6 10 0 0  0 0 0   16 19  0"}},
      {"protested by the visitors", {false, game_index(4, 28, "BOS", "KCA")}, false,
       {"Protested by the Boston Red Sox"}},
      {"shortened", {false, game_index(7, 4, "CIN", "ATL")}, false, {"Shortened: 7 innings"}},
      {"a make-up in a doubleheader", {false, game_index(8, 21, "CLE", "BOS", 2)}, false,
       {"Game 2 of a doubleheader, make-up of Aug 19"}},
      {"moved from Olympic Stadium", {false, game_index(9, 18, "MON", "PHI")}, false,
       {"Moved from Stade Olympique"}},
      {"the World Series' last game", {true, 18}, false,
       {"World Series, game 7", "Atlanta Braves at Minnesota Twins", "ATL 000 000 000 0    0  7  0",
        "MIN 000 000 000 1    1 10  0", "MIN  won the World Series 4-3", "Extra innings: 10"}},
      {"a series under way", {true, 0}, false, {"MIN  lead the ALCS 1-0"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LT(c.game.index, c.game.postseason ? 19u : gd::teams::games_played().size());
    const std::vector<std::string> lines = gd::teams::game_page_lines(c.game, c.narrow);
    for (const std::string& line : c.lines)
      EXPECT_TRUE(has_line(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
  }
}

// The screen keeps every line but the totals where the terminal is short, and the not-played
// page says so.
TEST(GamePage, TheScreenLeavesTheTotalsOffWhereTheyDoNotFit) {
  const gd::teams::Team& orioles = *gd::teams::find_team("ALE-BAL");
  const gd::teams::Page tall = gd::teams::game_screen(orioles, {80, 25}, {false, 0});
  EXPECT_EQ(tall.rows[1].substr(tall.rows[1].size() - 13), "Game 1 of 162");
  EXPECT_TRUE(has_line(tall.rows, "  CHA 37 10  1  0  2  1  4   2  0"));
  const gd::teams::Page short_one = gd::teams::game_screen(orioles, {80, 20}, {false, 0});
  EXPECT_FALSE(has_line_starting(short_one.rows, "  CHA 37"));
  EXPECT_TRUE(has_line(short_one.rows, "  CHA 030 005 010    9 10  0"));
  const gd::teams::Team& cubs = *gd::teams::find_team("NLE-CHI");
  for (const gd::teams::SeasonLine& line : gd::teams::season_lines(cubs)) {
    if (line.result != nullptr) continue;
    const gd::teams::Page page = gd::teams::not_played_screen(cubs, {40, 25}, *line.scheduled);
    EXPECT_TRUE(has_line_starting(page.rows, "Not played")) << ::testing::PrintToString(page.rows);
  }
}

}  // namespace

namespace {

using gd::teams::GameKey;
using gd::teams::GameView;

bool screen_has(const gd::teams::Page& page, std::string_view text) {
  return std::any_of(page.rows.begin(), page.rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

std::size_t line_at(const gd::teams::Schedule& schedule, std::string_view start) {
  const auto& season = schedule.season();
  for (std::size_t i = 0; i < season.size(); ++i) {
    if (gd::teams::season_line_text(season[i], false).starts_with(start)) return i;
  }
  return season.size();
}

// Enter on a line, the keys of the game page, and back: the game as played (also from its
// "Postponed" line), the team's next and previous games, the standings of its date.
TEST(GameView, LeftAndRightWalkTheTeamsGamesAndEscGoesBackToTheLine) {
  const gd::teams::Schedule schedule(*gd::teams::find_team("ALE-BAL"), {80, 25});
  GameView view = gd::teams::game_view_at(0);
  EXPECT_TRUE(screen_has(screen_of(schedule, view), "CHA 030 005 010    9 10  0"));
  EXPECT_EQ(gd::teams::view_after(schedule, GameKey::previous, view)->item, 0u);
  view = *gd::teams::view_after(schedule, GameKey::next, view);
  EXPECT_TRUE(screen_has(screen_of(schedule, view), "Game 2 of 162"));
  view = *gd::teams::view_after(schedule, GameKey::standings, view);
  EXPECT_TRUE(screen_has(screen_of(schedule, view), "Standings after Apr 10"));
  view = *gd::teams::view_after(schedule, GameKey::standings, view);
  EXPECT_TRUE(screen_has(screen_of(schedule, view), "Game 2 of 162"));
  EXPECT_FALSE(gd::teams::view_after(schedule, GameKey::back, view).has_value());

  // The Apr 21 rain-out opens the game it became; Right from there is the game after that one.
  const std::size_t postponed = line_at(schedule, "Sun Apr 21");
  view = gd::teams::game_view_at(postponed);
  EXPECT_TRUE(screen_has(screen_of(schedule, view), "Game 2 of a doubleheader, make-up of Apr 21"));
  view = *gd::teams::view_after(schedule, GameKey::next, view);
  EXPECT_TRUE(screen_has(screen_of(schedule, view), "Mon Apr 22"));

  const gd::teams::Schedule cubs(*gd::teams::find_team("NLE-CHI"), {40, 25});
  const gd::teams::Page never =
      screen_of(cubs, gd::teams::game_view_at(line_at(cubs, "Thu Sep 19")));
  EXPECT_TRUE(screen_has(never, "Not played"));
}

TEST(GameView, ThePostseasonPageOfTheTwinsEndsWithTheWorldSeriesSeventhGame) {
  const gd::teams::Team& twins = *gd::teams::find_team("ALW-MIN");
  EXPECT_FALSE(gd::teams::postseason_view(*gd::teams::find_team("ALE-BAL")).has_value());
  for (const gd::teams::Layout layout : {gd::teams::Layout{80, 24}, gd::teams::Layout{40, 25}}) {
    SCOPED_TRACE(layout.columns);
    const gd::teams::Schedule schedule(twins, layout);
    std::optional<GameView> view = gd::teams::postseason_view(twins);
    ASSERT_TRUE(view.has_value());
    EXPECT_TRUE(screen_has(screen_of(schedule, *view), "ALCS: Minnesota Twins 4,"));
    for (int i = 0; i < 20; ++i)
      view = gd::teams::view_after(schedule, GameKey::line_forward, *view);
    const gd::teams::Page list = screen_of(schedule, *view);
    ASSERT_TRUE(list.highlighted.has_value());
    EXPECT_NE(list.rows[*list.highlighted].find("Game 7  Sun Oct 27  ATL 0 at MIN 1 (10)"),
              std::string::npos)
        << ::testing::PrintToString(list.rows);
    view = gd::teams::view_after(schedule, GameKey::open, *view);
    const gd::teams::Page game = screen_of(schedule, *view);
    EXPECT_TRUE(screen_has(game, "World Series, game 7"));
    EXPECT_TRUE(screen_has(game, "MIN 000 000 000 1    1 10  0"));
    view = gd::teams::view_after(schedule, GameKey::back, *view);
    EXPECT_TRUE(screen_has(screen_of(schedule, *view), "Game 7  Sun Oct 27  ATL 0 at MIN 1 (10)"));
    EXPECT_FALSE(gd::teams::view_after(schedule, GameKey::back, *view).has_value());
  }
}

}  // namespace
