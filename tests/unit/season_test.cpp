// The 1991 season as the team programs show it: known games on their rendered lines, every
// team's record and final standings against the Databank's Teams.csv, two season pages whole,
// and the season data file's format and checks.
#include "teams/season.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "teams/pages.h"
#include "teams/schedule.h"
#include "tools/schedule_format.h"
#include "tools/season_format.h"

namespace {

using gd::teams::SeasonLine;
using gd::teams::Team;

// Climbs from this source file in tests/unit to the root of the tree, then down to teams/data. A
// relative __FILE__ resolves against the working directory, so the tests must then run where that
// path holds.
const std::filesystem::path kSourceDir =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "teams" / "data";

// The program name must be one find_team knows, as its pointer is dereferenced at once.
const Team& team(std::string_view program) { return *gd::teams::find_team(program); }

// Reads in binary so that line ends come through unchanged, which the byte-for-byte comparison of
// the season file needs. A file that cannot be opened gives an empty string, so callers have to
// notice from the contents.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Teams.csv's 1991 rows by Retrosheet code: the columns named in the header.
std::map<std::string, std::map<std::string, std::string>> databank_teams() {
  std::istringstream lines(
      read_file(kSourceDir / "source" / "season1991" / "databank" / "Teams.csv"));
  std::string line;
  std::getline(lines, line);
  std::string error;
  const auto header_fields = gd::tools::split_csv_line(line, error);
  // Copied out of the split fields, since `line` is overwritten by each row read below.
  const std::vector<std::string> header(header_fields->begin(), header_fields->end());
  std::map<std::string, std::map<std::string, std::string>> rows;
  while (std::getline(lines, line)) {
    const auto fields = gd::tools::split_csv_line(line, error);
    // A row that does not split, or has another number of fields than the header, is skipped. A
    // 1991 team lost this way shows as a count other than 26 in the test that asserts it.
    if (!fields || fields->size() != header.size()) continue;
    std::map<std::string, std::string> row;
    // Column names serve as keys, so the order of the columns in the CSV does not matter.
    for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = std::string((*fields)[i]);
    if (row["yearID"] == "1991") rows[row["teamIDretro"]] = row;
  }
  return rows;
}

// The team's wide lines dated `date` ("Sep 22"), in order.
std::vector<std::string> lines_on(const Team& t, std::string_view date, bool narrow = false) {
  std::vector<std::string> found;
  for (const SeasonLine& line : gd::teams::season_lines(t)) {
    // Both widths are picked by the wide text, where the date takes six characters from offset 4:
    // in "Mon Apr  8  vs" they are "Apr  8", the day padded to two places. The narrow form writes
    // 4/8 and would not match.
    const std::string text = gd::teams::season_line_text(line, false);
    if (text.substr(4, 6) == date) found.push_back(gd::teams::season_line_text(line, narrow));
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// Known games, as their lines read

TEST(SeasonLines, KnownGamesReadAsTheyWentOnBothSides) {
  // A postponed or moved game gives two lines: one at its scheduled place without a record, and
  // one where it was played, with the result. The rain-out of Apr 21 reads "Postponed to Aug 13
  // (2)", and the same game shows on Aug 13 as number 2 with the record 46-67. Both lines fall in
  // one case when they share a date, as for Montreal on Sep 18.
  struct Case {
    const char* what;
    std::string_view program, date;
    // The same lines in both widths. The narrow form shortens the marks at the end: a number is
    // the game of a doubleheader and a star a moved game or make-up, so "(2) make-up" becomes "*2"
    // and "moved" alone "*".
    std::vector<std::string> wide, narrow;
  };
  // clang-format off
  const Case cases[] = {
      {"opening day", "ALE-BAL", "Apr  8",
       {"Mon Apr  8  vs  Chicago White Sox     Day    L 1-9           0-1"},
       {"Mon   4/8 vs CWS D L 1-9           0-1"}},
      {"opening day, the winner", "ALW-CHI", "Apr  8",
       {"Mon Apr  8  at  Baltimore Orioles     Day    W 9-1           1-0"},
       {"Mon   4/8 at BAL D W 9-1           1-0"}},
      {"a rain-out, and its make-up date", "ALE-BAL", "Apr 21",
       {"Sun Apr 21  vs  Texas Rangers         Day    Postponed to Aug 13 (2)"},
       {"Sun  4/21 vs TEX D Ppd to 8/13 (2)"}},
      {"the make-up, second of a doubleheader on a scheduled date", "ALE-BAL", "Aug 13",
       {"Tue Aug 13  vs  Texas Rangers         Night  W 4-3 (12)    45-67  (1)",
        "Tue Aug 13  vs  Texas Rangers         Night  W 8-7         46-67  (2) make-up"},
       {"Tue  8/13 vs TEX N W 4-3 (12)    45-67 1", "Tue  8/13 vs TEX N W 8-7        46-67 *2"}},
      {"scheduled by day, played at night: the game's own", "ALE-BAL", "Jul  6",
       {"Sat Jul  6  at  New York Yankees      Night  L 5-13        32-47"},
       {"Sat   7/6 at NYY N L 5-13        32-47"}},
      {"a moved game that is a doubleheader's: both marks on 40 columns", "NLE-MON", "Sep 17",
       {"Tue Sep 17  vs  New York Mets         Night  Moved, played away",
        "Tue Sep 17  at  New York Mets         Night  W 5-4         64-79  (1) moved",
        "Tue Sep 17  at  New York Mets         Night  L 2-3         64-80  (2) make-up"},
       {"Tue  9/17 vs NYM N Moved, away", "Tue  9/17 at NYM N W 5-4        64-79 *1",
        "Tue  9/17 at NYM N L 2-3        64-80 *2"}},
      {"an extra-inning game", "ALE-BAL", "Apr 18",
       {"Thu Apr 18  at  Milwaukee Brewers     Day    L 3-4 (11)      3-5"},
       {"Thu  4/18 at MIL D L 3-4 (11)      3-5"}},
      {"an Expos home game played at the other park", "NLE-MON", "Sep 18",
       {"Wed Sep 18  vs  Philadelphia Phillies Night  Moved, played away",
        "Wed Sep 18  at  Philadelphia Phillies Night  L 0-1         64-81  moved"},
       {"Wed  9/18 vs PHI N Moved, away", "Wed  9/18 at PHI N L 0-1         64-81 *"}},
      {"the same game from the Phillies' side", "NLE-PHI", "Sep 18",
       {"Wed Sep 18  at  Montreal Expos        Night  Moved, played at home",
        "Wed Sep 18  vs  Montreal Expos        Night  W 1-0         69-77  moved"},
       {"Wed  9/18 at MON N Moved, at home", "Wed  9/18 vs MON N W 1-0         69-77 *"}},
      {"postponed, made up at the other park", "NLE-MON", "Sep 16",
       {"Mon Sep 16  vs  New York Mets         Night  Postponed to Sep 17 (2), away"},
       {"Mon  9/16 vs NYM N Ppd to 9/17 (2) away"}},
      {"a game never played", "NLE-CHI", "Sep 19",
       {"Thu Sep 19  at  New York Mets         Night  Not played"},
       {"Thu  9/19 at NYM N Not played"}},
      {"the other side of it", "NLE-NY", "Sep 19",
       {"Thu Sep 19  vs  Chicago Cubs          Night  Not played"},
       {"Thu  9/19 vs CHC N Not played"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + std::string(c.program) + " " + std::string(c.date));
    EXPECT_EQ(lines_on(team(c.program), c.date), c.wide);
    EXPECT_EQ(lines_on(team(c.program), c.date, true), c.narrow);
  }
}

// For every team: its lines hold each game played once, in the order played, the records
// count along them, and the last one is the Databank's.
TEST(SeasonLines, EveryTeamsLastRecordAndGamesPlayedAreTheDatabanks) {
  const auto databank = databank_teams();
  // Stops here if a team is missing, since at() below throws for a code it does not find.
  ASSERT_EQ(databank.size(), 26u);
  for (const Team& t : gd::teams::teams()) {
    SCOPED_TRACE(std::string(t.program));
    const auto& row = databank.at(std::string(t.code));
    int with_result = 0, wins = 0, losses = 0, not_played = 0;
    std::string last_record;
    for (const SeasonLine& line : gd::teams::season_lines(t)) {
      const std::string text = gd::teams::season_line_text(line, false);
      ASSERT_LE(text.size(), 78u) << text;
      if (line.kind == SeasonLine::Kind::not_as_scheduled) {
        // A null result marks a game that was not played at all. A postponed or moved game has a
        // result and is counted at the line where it was played.
        not_played += line.result == nullptr ? 1 : 0;
        // A line for a game not played as scheduled carries no score or record, so " 1-" must not
        // occur in it; a line saying Postponed is exempt from this check.
        EXPECT_EQ(
            text.find(" 1-") == std::string::npos || text.find("Postponed") != std::string::npos,
            true);
        continue;
      }
      ++with_result;
      (line.result->won() ? wins : losses) += 1;
      // A result holds the team's record after its game, so it has to match the running count at
      // each step. Lines out of order can fail here even when the final record is right.
      ASSERT_EQ(line.result->wins, wins);
      ASSERT_EQ(line.result->losses, losses);
      last_record = std::to_string(wins) + "-" + std::to_string(losses);
      // The leading space keeps 5-3 from being found inside 45-3.
      EXPECT_NE(text.find(" " + last_record), std::string::npos) << text;
    }
    EXPECT_EQ(last_record, row.at("W") + "-" + row.at("L"));
    EXPECT_EQ(std::to_string(with_result), row.at("G"));
    // Played and unplayed games together make the 162 of the schedule; a moved game counted at
    // both of its lines would break the sum.
    EXPECT_EQ(with_result + not_played, 162);
    EXPECT_EQ(gd::teams::results_of(t).size(), static_cast<std::size_t>(with_result));
  }
}

TEST(Standings, TheFinalStandingsAreTheDatabanksWithGamesBehindCounted) {
  const auto databank = databank_teams();
  const gd::teams::Date last = gd::teams::last_game_date();
  EXPECT_EQ(last.month, 10);
  EXPECT_EQ(last.day, 6);
  for (const std::string_view league : {"American", "National"}) {
    for (const std::string_view division : {"East", "West"}) {
      SCOPED_TRACE(std::string(league) + " " + std::string(division));
      const auto standings = gd::teams::standings_after(league, division, last.month, last.day);
      // Two divisions of 7 and two of 6 make the 26 teams.
      ASSERT_EQ(standings.size(), league == "American" ? 7u : 6u);
      // A standing names its team by index into teams(), whose code leads to the Databank row. The
      // front entry is the division's leader, from which the games behind are counted.
      const auto& leader =
          databank.at(std::string(gd::teams::teams()[standings.front().team].code));
      std::size_t place = 0;  // a tie shares its place, as the Databank's ranks do
      for (std::size_t i = 0; i < standings.size(); ++i) {
        const auto& row = databank.at(std::string(gd::teams::teams()[standings[i].team].code));
        SCOPED_TRACE(row.at("name"));
        // The place moves on when the record differs from the one above. In the AL East two teams
        // tie for second: the later one, at i = 2, keeps place 2, and a different record at i = 3
        // gets place 4.
        if (i == 0 || standings[i].wins != standings[i - 1].wins ||
            standings[i].losses != standings[i - 1].losses)
          place = i + 1;
        EXPECT_EQ(std::to_string(place), row.at("Rank"));
        EXPECT_EQ(std::to_string(standings[i].wins), row.at("W"));
        EXPECT_EQ(std::to_string(standings[i].losses), row.at("L"));
        // Counted in half-games, so that 20.5 games is the whole number 41. Boston's 84-78 against
        // Toronto's 91-71 gives (91 - 84) + (78 - 71) = 14, which is 7 games.
        const int halves = (std::stoi(leader.at("W")) - std::stoi(row.at("W"))) +
                           (std::stoi(row.at("L")) - std::stoi(leader.at("L")));
        EXPECT_EQ(standings[i].games_behind_halves, halves);
      }
    }
  }
}

// The date is inclusive: Baltimore is 0-0 through Apr 7 and 0-1 once the game of Apr 8 counts.
TEST(Standings, StandAfterTheGamesThroughTheDate) {
  struct Case {
    int month, day;
    std::string_view program;
    int wins, losses;
  };
  // clang-format off
  const Case cases[] = {
      {4, 7, "ALE-BAL", 0, 0},    // before the season
      {4, 8, "ALE-BAL", 0, 1},    // opening day
      {4, 8, "ALW-CHI", 1, 0},
      {9, 22, "NLE-MON", 66, 82},  // after both games of a doubleheader
  };
  // clang-format on
  for (const Case& c : cases) {
    const Team& t = team(c.program);
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.month) + "/" +
                 std::to_string(c.day));
    const auto standings = gd::teams::standings_after(t.league, t.division, c.month, c.day);
    // Finds the team by the address of its entry, which works because find_team and teams() refer
    // to the same table. If find_team handed out copies, no standing would match.
    const auto self = std::find_if(
        standings.begin(), standings.end(),
        [&](const gd::teams::Standing& s) { return &gd::teams::teams()[s.team] == &t; });
    ASSERT_NE(self, standings.end());
    EXPECT_EQ(self->wins, c.wins);
    EXPECT_EQ(self->losses, c.losses);
  }
  // A team without games gets .000, although there is nothing to divide by, and the leading digit
  // is shown for 1.000 but not below it. The third decimal is rounded: 67 / 162 = 0.4136 reads
  // .414 and 2 / 3 reads .667.
  EXPECT_EQ(gd::teams::winning_percentage(0, 0), ".000");
  EXPECT_EQ(gd::teams::winning_percentage(1, 0), "1.000");
  EXPECT_EQ(gd::teams::winning_percentage(67, 95), ".414");
  EXPECT_EQ(gd::teams::winning_percentage(2, 1), ".667");
}

// ---------------------------------------------------------------------------------------------
// The season page

std::vector<std::string> season_page(std::string_view program) {
  // The season page is the last of a team's pages. Its rows are returned as a copy, so they stay
  // valid whatever becomes of the page list.
  return gd::teams::pages_of(team(program)).back().rows;
}

// Compared whole, blank rows included: the seven before the key line bring it to row 25. The two
// managers' records add up to the team's, 13 + 54 = 67 wins and 24 + 71 = 95 losses. One person's
// awards form a single entry, wrapped to the same indent.
TEST(SeasonPage, TheOriolesTwoManagersAndTheirMVP) {
  // clang-format off
  const std::vector<std::string> expected = {
      "         Baltimore Orioles                                1991 Schedule",
      "         American League East                             Page 11 of 11",
      "",
      "1991 Season",
      "  Record      67-95, .414",
      "  Place       6th in the AL East, 24 games behind",
      "  Runs        686 scored, 796 allowed",
      "  Home park   Memorial Stadium, Baltimore",
      "  Attendance  2,552,753 in 81 home games",
      "  Managers    Frank Robinson 13-24, Johnny Oates 54-71",
      "  All-Stars   Cal Ripken",
      "  Awards      Cal Ripken: All-Star Game MVP, Gold Glove (SS), Most Valuable",
      "              Player, Silver Slugger (SS), TSN All-Star (SS), TSN Major League",
      "              Player of the Year, TSN Player of the Year",
      "  Postseason  none",
      "",
      "  Season data: Baseball Databank, CC BY-SA 3.0",
      "", "", "", "", "", "", "",
      "  PgDn Next  PgUp Back  D Date  / Find  S Season  T Standings  ? Help  Esc Exit",
  };
  // clang-format on
  EXPECT_EQ(season_page("ALE-BAL"), expected);
}

// Covers what the Orioles' page lacks: a single manager, whose label loses its s, awards of
// several people, each starting a row, and two postseason rounds. The content is three rows
// longer, so four blank rows instead of seven put the key line on row 25 again.
TEST(SeasonPage, TheTwinsWonTheWorldSeries) {
  // clang-format off
  const std::vector<std::string> expected = {
      "         Minnesota Twins                                  1991 Schedule",
      "         American League West                             Page 11 of 11",
      "",
      "1991 Season",
      "  Record      95-67, .586",
      "  Place       won the AL West by 8 games",
      "  Runs        776 scored, 652 allowed",
      "  Home park   Hubert H Humphrey Metrodome, Minneapolis",
      "  Attendance  2,293,842 in 81 home games",
      "  Manager     Tom Kelly 95-67",
      "  All-Stars   Jack Morris, Rick Aguilera, Kirby Puckett",
      "  Awards      Kirby Puckett: ALCS MVP, Gold Glove (OF)",
      "              Jack Morris: Babe Ruth Award (P), World Series MVP",
      "              Kent Hrbek: Lou Gehrig Memorial Award",
      "              Chuck Knoblauch: Rookie of the Year",
      "              Tom Kelly: BBWAA Manager of the Year, TSN Manager of the Year",
      "  Postseason  ALCS: won 4-1 against the Toronto Blue Jays",
      "              World Series: won 4-3 against the Atlanta Braves",
      "",
      "  Season data: Baseball Databank, CC BY-SA 3.0",
      "", "", "", "",
      "  PgDn Next  PgUp Back  D Date  / Find  S Season  T Standings  ? Help  Esc Exit",
  };
  // clang-format on
  EXPECT_EQ(season_page("ALW-MIN"), expected);
}

// A half game shows as .5 and a lead of one as "1 game". The division winner's row gives its lead
// over the second team, so Toronto's 7 games match the 7 that Boston and Detroit are behind. A
// series score puts the team's own wins first, so a lost series reads 1-4.
TEST(SeasonPage, PlacesTiesAndTheLosersOfTheSeries) {
  struct Case {
    std::string_view program;
    std::string place, postseason;
  };
  // clang-format off
  const Case cases[] = {
      {"ALE-BOS", "  Place       tied for 2nd in the AL East, 7 games behind", "  Postseason  none"},
      {"ALE-DET", "  Place       tied for 2nd in the AL East, 7 games behind", "  Postseason  none"},
      {"NLE-NY", "  Place       5th in the NL East, 20.5 games behind", "  Postseason  none"},
      {"NLW-LA", "  Place       2nd in the NL West, 1 game behind", "  Postseason  none"},
      {"ALE-TOR", "  Place       won the AL East by 7 games", "  Postseason  ALCS: lost 1-4 to the Minnesota Twins"},
      {"NLE-PIT", "  Place       won the NL East by 14 games", "  Postseason  NLCS: lost 3-4 to the Atlanta Braves"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program));
    const std::vector<std::string> rows = season_page(c.program);
    // The whole row has to match, so a stray space or a wrapped line would fail too.
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.place), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.postseason), rows.end());
  }
}

// The figure a fan compares with is the Databank's official one, not the sum of the game log's
// figures (Toronto's differ by one), over the home games it counts: the Expos' games moved
// away after Olympic Stadium closed are not among theirs, and Cleveland had one of Milwaukee's.
TEST(SeasonPage, TheOfficialAttendanceOverTheHomeGamesTheDatabankCounts) {
  struct Case {
    std::string_view program;
    std::string attendance;
  };
  const Case cases[] = {
      {"ALE-TOR", "  Attendance  4,001,527 in 81 home games"},
      {"NLE-MON", "  Attendance  934,742 in 68 home games"},
      {"ALE-CLE", "  Attendance  1,051,863 in 82 home games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program));
    const std::vector<std::string> rows = season_page(c.program);
    // Prints the page on failure, since the comparison of iterators alone would not show what the
    // row said instead.
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.attendance), rows.end())
        << ::testing::PrintToString(rows);
  }
  // The park's id as the game log names it, for whatever reads the season as data.
  EXPECT_EQ(gd::teams::season_of(team("ALE-TOR")).park_id, "TOR02");
}

// ---------------------------------------------------------------------------------------------
// The season data file

TEST(SeasonData, TheCommittedFileReadsBackAndPassesEveryCheck) {
  std::string error;
  const auto data = gd::tools::parse_season_file(read_file(kSourceDir / "season1991.txt"), error);
  ASSERT_TRUE(data) << error;
  // 26 teams with 162 games each, two teams to a game, make 26 * 162 / 2 = 2106 scheduled games;
  // less the 2 unplayed ones that leaves 2104.
  EXPECT_EQ(data->played.size(), 2104u);
  EXPECT_EQ(data->unplayed.size(), 2u);
  // Compared whole but not printed whole: the file is large.
  EXPECT_TRUE(gd::tools::format_season_file(*data) == read_file(kSourceDir / "season1991.txt"));
}

// A small season of two teams and three scheduled games, and what each fault in it is
// refused for.
TEST(SeasonData, TheChecksRefuseWhatWouldMisleadAPage) {
  // Each entry is the month and day, the home team and the visitor. The first game is played on
  // its date, the second two days late on Apr 11, and the third is not played, so each way to
  // account for a scheduled game occurs once.
  const std::vector<std::string> schedule = {"0408 BAL CHA", "0409 CHA BAL", "0410 CHA BAL"};
  gd::tools::SeasonData good;
  // One set of totals serves both sides of both games, and the checks accept it beside 1 run as
  // well as beside 9.
  const gd::tools::BoxTotals totals{37, 10, 1, 0, 2, 4, 7, 4, 0};
  // clang-format off
  good.played = {
      {4, 8, 0, "BAL", 1, "CHA", 1, 1, 9, 9, 'D', 50213, 4, 8, "BAL",
       {"030005010", "100000000", 155, '-', "mcdoj001", "ballj001", "", "mcdoj001", "ballj001",
        totals, totals}},
      {4, 11, 1, "CHA", 2, "BAL", 2, 3, 2, 10, 'N', 20000, 4, 9, "CHA",
       {"0000200000", "0001000101", -1, 'V', "ballj001", "mcdoj001", "olsog001", "ballj001",
        "mcdoj001", totals, totals}},
  };
  // clang-format on
  good.unplayed = {{4, 10, "CHA", "BAL"}};
  // These totals must follow from the two games above. Baltimore lost 1-9 and 2-3, so it has 2
  // games, 0 wins, 2 losses, 3 runs scored and 12 allowed. The 50213 is what its one home game
  // drew; the other attendance figure, 50214, may differ from it.
  good.teams = {{"BAL", 2, 0, 2, 3, 12, 50213, "Memorial Stadium", "Baltimore", 50214, 1, "BAL11"},
                {"CHA", 1, 2, 0, 12, 3, 20000, "Comiskey Park", "Chicago", 20000, 1, "CHI12"}};
  good.pitchers = {
      {"ballj001", "Jeff Ballard"}, {"mcdoj001", "Jack McDowell"}, {"olsog001", "Gregg Olson"}};
  // The managers' wins and losses have to add up to their team's record.
  good.managers = {{"BAL", 1, 0, 2, "Frank Robinson"}, {"CHA", 1, 2, 0, "Jeff Torborg"}};
  const auto problems_of = [&](const gd::tools::SeasonData& data) {
    std::vector<std::string> problems = gd::tools::check_season(data, schedule);
    // Only the two teams are in this season; the others' missing totals are not the point.
    std::erase_if(problems, [](const std::string& p) {
      return p.find("no season totals") != std::string::npos ||
             p.find("not one per team") != std::string::npos;
    });
    return problems;
  };
  // The unspoiled season has to pass first, or a problem found below could come from the season
  // itself and not from the fault put in.
  ASSERT_EQ(problems_of(good), std::vector<std::string>{});

  struct Case {
    const char* what;
    // A plain function pointer, so each lambda in the table must capture nothing and change the
    // season through its argument.
    void (*spoil)(gd::tools::SeasonData&);
    std::string problem;
  };
  // clang-format off
  const Case cases[] = {
      {"a score changed", [](auto& d) { d.played[0].home_runs = 10; }, "BAL W: games 1, totals 0"},
      {"a game number skipped", [](auto& d) { d.played[1].home_number = 3; }, "CHA: game numbers"},
      {"out of the order played", [](auto& d) { std::swap(d.played[0], d.played[1]); }, "not in the order played"},
      {"a scheduled game taken twice", [](auto& d) { d.played[1].scheduled_day = 8, d.played[1].scheduled_home = "BAL"; },
       "taken twice"},
      {"a scheduled game left out", [](auto& d) { d.unplayed.clear(); }, "0410 CHA BAL neither played"},
      {"a game the schedule lacks", [](auto& d) { d.played[1].scheduled_day = 12; }, "no scheduled game 0412"},
      {"attendance changed", [](auto& d) { d.teams[0].attendance = 1; }, "BAL home attendance"},
      {"the managers' record", [](auto& d) { d.managers[0].wins = 1; }, "BAL managers' W"},
      {"a tie", [](auto& d) { d.played[0].visitor_runs = 1; }, "a tie"},
      {"a game without details", [](auto& d) { d.played[1].detail = {}; }, "no details"},
      {"a line score that does not add up", [](auto& d) { d.played[0].detail.visitor_line = "030005011"; },
       "does not add up to the runs"},
      {"a line score of other innings", [](auto& d) { d.played[1].detail.home_line = "00010x0011"; },
       "an inning not batted"},
      {"a pitcher not in the table", [](auto& d) { d.pitchers.pop_back(); }, "pitcher olsog001 not"},
      {"more hits than at-bats", [](auto& d) { d.played[0].detail.home.hits = 40; }, "more extra-base hits"},
      {"a postseason game that breaks its series", [](auto& d) {
         // The series claims one win for BAL and none for CHA, but its one game is a copy of
         // played[0], which CHA won 9-1.
         d.series = {{"ALCS", "BAL", 1, "CHA", 0}};
         d.postseason = {{"ALCS", 1, d.played[0]}};
       }, "ALCS: the games do not add up"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so one fault does not carry over into the next.
    gd::tools::SeasonData spoiled = good;
    c.spoil(spoiled);
    const std::vector<std::string> problems = problems_of(spoiled);
    // One fault may raise several problems: a home score of 10 gives Baltimore a win its totals
    // lack and also no longer matches its line score. It is enough that the wanted message is
    // among them.
    EXPECT_TRUE(
        std::any_of(problems.begin(), problems.end(),
                    [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }))
        << "wanted \"" << c.problem << "\", got " << ::testing::PrintToString(problems);
  }
}

TEST(SeasonData, MalformedLinesAreRefusedWithTheirNumbers) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"# fine\nG 0408 0 BAL 001 CHA 001 01 09 09 D 050213 0408 BA\n", "line 2"},
      {"G 0408 0 BAL 001 XYZ 001 01 09 09 D 050213 0408 BAL\n", "unknown team \"XYZ\""},
      {"G 0231 0 BAL 001 CHA 001 01 09 09 D 050213 0408 BAL\n", "no such date"},
      {"G 0408 3 BAL 001 CHA 001 01 09 09 D 050213 0408 BAL\n", "column 8"},
      {"G 0408 0 BAL 001 CHA 001 01 09 09 X 050213 0408 BAL\n", "day/night"},
      {"T|BAL|6|67|95\n", "record T has 5 fields"},
      {"A|BAL|Cal\tRipken\n", "not printable"},
      {"Z|BAL\n", "unknown record"},
      {"B|0|0|1|-|aaaaa001|bbbbb001||aaaaa001|bbbbb001|1 1 0 0 0 0 0 0 0|1 1 0 0 0 0 0 0 0\n",
       "details without a game"},
      {"G 0408 0 BAL 001 CHA 001 01 09 09 D 050213 0408 BAL\n"
       "B|0|0|1|-|aaaaa001|bbbbb001||aaaaa001|bbbbb001|1 1 0 0 0 0 0|1 1 0 0 0 0 0 0 0\n",
       "field 11 is not 9 totals"},
      {"G 0408 0 BAL 001 CHA 001 01 09 09 D 050213 0408 BAL\n"
       "B|0(1)|0|1|-|aaaaa001|bbbbb001||aaaaa001|bbbbb001|1 1 0 0 0 0 0 0 0|1 1 0 0 0 0 0 0 0\n",
       "field 2 is not a line score"},
      {"hello\n", "not a record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, so that a message left by the case before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(gd::tools::parse_season_file(c.text, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
