/*
 * Checks three layers of the 1991 season data: the team table, the compiled-in schedule, and the
 * text formats that carry scheduled games. The table comes first because a game names its opponent
 * by an index into teams(), so the schedule tests turn teams into indexes and back. The schedule
 * is then tested for order, for agreement between both teams' lists, against the calendar, and
 * against known games. The format tests parse source lines and data lines into ScheduledGame
 * values, pairing accepted lines with refused ones and the error text each must give.
 */
#include "teams/schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/schedule_format.h"

namespace {

using gd::teams::Game;
using gd::teams::games_of;
using gd::teams::Team;
using gd::teams::teams;
using gd::tools::ScheduledGame;

// Besides the expected table size, this is the exclusive upper bound for a game's opponent index.
constexpr std::size_t kTeamCount = 26;
constexpr std::size_t kGamesPerTeam = 162;

// Packs a date so that comparing integers compares dates within a year: August 6 gives 806 and
// October 6 gives 1006. Only order and equality mean anything, not differences.
int date_key(const Game& game) { return game.month * 100 + game.day; }

// Works by pointer subtraction, so the argument must be a reference into the teams() table itself.
// A copied Team lies outside that array and has no valid index. The result is comparable with
// Game::opponent.
std::size_t index_of(const Team& team) { return static_cast<std::size_t>(&team - teams().data()); }

// Throws instead of returning null, so a mistyped name in a test table stops the test with the
// name in the message, and callers can use the reference directly.
const Team& team_named(std::string_view program) {
  const Team* team = gd::teams::find_team(program);
  if (team == nullptr) throw std::invalid_argument("no team " + std::string(program));
  return *team;
}

// The team's game on a date, or nullptr; 1991 has no doubleheaders.
const Game* game_on(const Team& team, int month, int day) {
  // The address returned stays usable after the loop because games_of gives a view of stored
  // games, not a new container.
  for (const Game& game : games_of(team)) {
    if (game.month == month && game.day == day) return &game;
  }
  return nullptr;
}

// Computes the weekday from the date alone, independently of the stored field. The encoding runs
// from 0 for Sunday to 6 for Saturday, so April 8, 1991 gives 1, a Monday.
unsigned weekday_by_calendar(const Game& game) {
  using namespace std::chrono;
  const sys_days date = year{1991} / month{game.month} / day{game.day};
  return weekday{date}.c_encoding();
}

// ---------------------------------------------------------------------------------------------
// The team table

// The program's name says the team's league and division; every name and code is the team's
// alone, and its program name finds it.
TEST(TeamTable, NamesEachTeamOnceUnderItsLeagueAndDivision) {
  // Fatal on mismatch, since the numbered cases further down index the table up to its 26th entry.
  ASSERT_EQ(teams().size(), kTeamCount);
  std::set<std::string_view> programs, codes, short_names, nicknames;
  for (const Team& team : teams()) {
    SCOPED_TRACE(team.program);
    // Built from initials: "American" and "East" give "ALE-", which must be the first four
    // characters of the program name.
    const std::string prefix =
        std::string(team.league.substr(0, 1)) + "L" + std::string(team.division.substr(0, 1)) + "-";
    EXPECT_EQ(team.program.substr(0, 4), prefix);
    EXPECT_TRUE(team.league == "American" || team.league == "National");
    EXPECT_TRUE(team.division == "East" || team.division == "West");
    EXPECT_TRUE(team.name.ends_with(team.nickname));
    // Compares addresses, not contents: the lookup has to return the table's own entry, which
    // index_of depends on when given a team found by name.
    EXPECT_EQ(gd::teams::find_team(team.program), &team);
    programs.insert(team.program);
    codes.insert(team.code);
    short_names.insert(team.short_name);
    nicknames.insert(team.nickname);
  }
  // A set drops duplicates, so a size equal to the team count proves that no two teams share a
  // value.
  EXPECT_EQ(programs.size(), kTeamCount);
  EXPECT_EQ(codes.size(), kTeamCount);
  EXPECT_EQ(short_names.size(), kTeamCount);
  EXPECT_EQ(nicknames.size(), kTeamCount);
  // The menu's numbers: its first and last team, a division's first, the 6-character names.
  struct Case {
    // Counts from 1, so number 26 reads teams()[25].
    std::size_t number;
    std::string_view program, name, code, short_name;
  };
  const Case cases[] = {
      {1, "ALE-BAL", "Baltimore Orioles", "BAL", "BAL"},
      {6, "ALE-NY", "New York Yankees", "NYA", "NYY"},
      {8, "ALW-CAL", "California Angels", "CAL", "CAL"},
      {10, "ALW-KC", "Kansas City Royals", "KCA", "KC"},
      {15, "NLE-CHI", "Chicago Cubs", "CHN", "CHC"},
      {20, "NLE-STL", "St. Louis Cardinals", "SLN", "STL"},
      {24, "NLW-LA", "Los Angeles Dodgers", "LAN", "LA"},
      {26, "NLW-SF", "San Francisco Giants", "SFN", "SF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const Team& team = teams()[c.number - 1];
    EXPECT_EQ(team.program, c.program);
    EXPECT_EQ(team.name, c.name);
    EXPECT_EQ(team.code, c.code);
    EXPECT_EQ(team.short_name, c.short_name);
  }
}

TEST(TeamTable, FindsOnlyExactProgramNames) {
  // Near misses in letter case, spacing, length and kind of name. The view with an explicit length
  // of 7 keeps its trailing NUL; built from the plain literal it would end at "ALE-NY", which is a
  // real team.
  const std::string_view misses[] = {"",
                                     "ale-bal",
                                     "ALE-BAL ",
                                     " ALE-BAL",
                                     "ALE-BA",
                                     "ALE-NYA",
                                     std::string_view("ALE-NY\0", 7),
                                     "ALE-BAL.EXE",
                                     "BAL",
                                     "Baltimore Orioles"};
  for (std::string_view program : misses) {
    SCOPED_TRACE(std::string(program));
    EXPECT_EQ(gd::teams::find_team(program), nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// The compiled-in schedule

TEST(Schedule, GivesEveryTeam162NumberedGamesInDateOrder) {
  for (const Team& team : teams()) {
    SCOPED_TRACE(team.program);
    const auto games = games_of(team);
    ASSERT_EQ(games.size(), kGamesPerTeam);
    for (std::size_t i = 0; i < games.size(); ++i) {
      SCOPED_TRACE(i);
      // Numbers start at 1 and have no gaps, so the last game is number 162.
      EXPECT_EQ(games[i].number, i + 1);
      if (i > 0) {
        // Strictly less, so a team never has two games on one date. game_on relies on this when it
        // returns the first match.
        EXPECT_LT(date_key(games[i - 1]), date_key(games[i]));
      }
    }
  }
}

// Each game is stored twice, once in each team's list. For every entry, the opponent's list is
// searched for the entry with the same date that points back to this team.
TEST(Schedule, ShowsEveryGameOnceFromEachSide) {
  for (const Team& team : teams()) {
    const std::size_t self = index_of(team);
    for (const Game& game : games_of(team)) {
      SCOPED_TRACE(std::string(team.program) + " game " + std::to_string(game.number));
      // Must precede the lookup below, which uses the opponent as an index into teams().
      ASSERT_LT(game.opponent, kTeamCount);
      ASSERT_NE(game.opponent, self);
      // Zero at the end means the opponent lacks the game; two or more means it lists the game
      // repeatedly.
      int sides = 0;
      for (const Game& other : games_of(teams()[game.opponent])) {
        if (other.opponent != self || date_key(other) != date_key(game)) continue;
        ++sides;
        // Exactly one side is at home, while day or night and the weekday belong to the game and
        // must agree.
        EXPECT_NE(other.home, game.home);
        EXPECT_EQ(other.night, game.night);
        EXPECT_EQ(other.weekday, game.weekday);
      }
      EXPECT_EQ(sides, 1);
    }
  }
}

TEST(Schedule, WeekdaysFallOnTheirDates) {
  for (const Team& team : teams()) {
    for (const Game& game : games_of(team)) {
      SCOPED_TRACE(std::string(team.program) + " game " + std::to_string(game.number));
      EXPECT_EQ(game.weekday, weekday_by_calendar(game));
    }
  }
}

// Taken from Retrosheet's 1991SKED.TXT line by line (visitor first there).
TEST(Schedule, MatchesKnownGamesOfTheSource) {
  // Each team numbers its own games, so one game can carry two numbers: on April 11 it is
  // Toronto's 4th but Milwaukee's 3rd.
  struct Case {
    int month, day;
    unsigned weekday;
    std::string_view home;
    int home_number;
    std::string_view visitor;
    int visitor_number;
    bool night;
  };
  const Case cases[] = {
      {4, 8, 1, "ALE-BAL", 1, "ALW-CHI", 1, false},  // the Orioles' opener
      {4, 8, 1, "NLE-NY", 1, "NLE-PHI", 1, false},
      {4, 9, 2, "ALW-SEA", 1, "ALW-CAL", 1, true},
      {4, 11, 4, "ALE-TOR", 4, "ALE-MIL", 3, true},  // the numbers differ
      {4, 12, 5, "ALW-KC", 4, "ALE-NY", 4, true},
      {6, 15, 6, "NLW-SF", 62, "NLE-PIT", 60, false},
      {7, 30, 2, "NLE-PHI", 99, "NLW-SD", 100, true},
      {8, 6, 2, "ALW-TEX", 106, "ALE-CLE", 108, true},
      {9, 1, 0, "NLW-CIN", 130, "NLE-NY", 130, false},
      {10, 6, 0, "ALE-BAL", 162, "ALE-DET", 162, false},  // last day
      {10, 6, 0, "NLW-SF", 162, "NLW-LA", 162, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.visitor) + " at " + std::string(c.home) + " on " +
                 std::to_string(c.month) + "/" + std::to_string(c.day));
    const Team& home = team_named(c.home);
    const Team& visitor = team_named(c.visitor);
    const Game* at_home = game_on(home, c.month, c.day);
    const Game* away = game_on(visitor, c.month, c.day);
    // Both pointers are checked fatally before the expectations below dereference them.
    ASSERT_NE(at_home, nullptr);
    ASSERT_NE(away, nullptr);
    EXPECT_TRUE(at_home->home);
    EXPECT_FALSE(away->home);
    // The references cross: the home team's entry holds the visitor's index, and the visitor's
    // entry holds the home team's.
    EXPECT_EQ(at_home->opponent, index_of(visitor));
    EXPECT_EQ(away->opponent, index_of(home));
    EXPECT_EQ(at_home->number, c.home_number);
    EXPECT_EQ(away->number, c.visitor_number);
    EXPECT_EQ(at_home->night, c.night);
    EXPECT_EQ(at_home->weekday, c.weekday);
  }
}

TEST(Schedule, FindsTheGamesOfACopyButNotOfAStranger) {
  // The copy has a different address from the table entry, so finding its games shows that the
  // lookup goes by the team's contents. Equal data pointers show that both reach the same stored
  // games.
  const Team copy = teams()[5];
  EXPECT_EQ(games_of(copy).data(), games_of(teams()[5]).data());
  EXPECT_EQ(games_of(copy).size(), kGamesPerTeam);
  const Team stranger{"ALE-XYZ", "Nobody", "American", "East", "XYZ", "XYZ", "", "", "", ""};
  // An unknown team yields an empty range, so callers can loop over it without a special case.
  EXPECT_TRUE(games_of(stranger).empty());
}

// ---------------------------------------------------------------------------------------------
// The converter's formats

TEST(RetrosheetLine, ReadsAGame) {
  struct Case {
    std::string_view line;
    ScheduledGame expected;
  };
  // The line gives the visitor first, but ScheduledGame holds the home team first: "CHA" then
  // "BAL" becomes BAL, 1, CHA, 1. "Mon" becomes 1, and "n" sets the night flag. The first line
  // also ends in a carriage return, which must be accepted.
  const Case cases[] = {
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"\r",
       {4, 8, 1, "BAL", 1, "CHA", 1, false}},
      {"\"19910411\",\"0\",\"Thu\",\"MIL\",\"AL\",3,\"TOR\",\"AL\",4,\"n\",\"\",\"\"",
       {4, 11, 4, "TOR", 4, "MIL", 3, true}},
      {"\"19911006\",\"0\",\"Sun\",\"LAN\",\"NL\",162,\"SFN\",\"NL\",162,\"d\",\"\",\"\"",
       {10, 6, 0, "SFN", 162, "LAN", 162, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const auto parsed = gd::tools::parse_retrosheet_line(c.line);
    ASSERT_TRUE(parsed.game.has_value()) << parsed.error;
    EXPECT_EQ(*parsed.game, c.expected);
  }
}

TEST(RetrosheetLine, RefusesWhatItCannotRepresent) {
  struct Case {
    std::string_view line;
    std::string_view error;
  };
  // Weekdays are chosen so that the intended check is the one that refuses. April 9, 1990 really
  // was a Monday, leaving only the year wrong, and February 30, 1991 would roll over to March 2, a
  // Saturday. Game numbers 0 and 163 lie just outside the range 1 to 162.
  const Case cases[] = {
      {"", "expected 12 fields, found 1"},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\"",
       "expected 12 fields, found 11"},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\",\"\"",
       "expected 12 fields, found 13"},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"",
       "unterminated"},
      {"\"19910408\"x,\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "after the closing quote"},
      {"\"19910408\",\"0\",\"Mon\",\"XXX\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "unknown visiting team \"XXX\""},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"bal\",\"AL\",1,\"d\",\"\",\"\"",
       "unknown home team \"bal\""},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"NL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "not in league \"NL\""},
      {"\"19900409\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "not in 1991"},
      {"\"19910230\",\"0\",\"Sat\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "no such date"},
      {"\"1991048\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "not YYYYMMDD"},
      {"\"19910408\",\"0\",\"Tue\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "weekday \"Tue\" is not the date's"},
      {"\"19910408\",\"0\",\"Monday\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "unknown weekday"},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",0,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "visiting game number \"0\""},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",163,\"d\",\"\",\"\"",
       "home game number \"163\""},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1a,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "visiting game number \"1a\""},
      {"\"19910408\",\"0\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"x\",\"\",\"\"", "day/night"},
      {"\"19910408\",\"1\",\"Mon\",\"CHA\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "doubleheader"},
      {"\"19910408\",\"0\",\"Mon\",\"BAL\",\"AL\",1,\"BAL\",\"AL\",1,\"d\",\"\",\"\"",
       "plays itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const auto parsed = gd::tools::parse_retrosheet_line(c.line);
    EXPECT_FALSE(parsed.game.has_value());
    // The expected text need only occur somewhere in the message, so the wording around it may
    // change without breaking the cases.
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
  }
}

TEST(DataLine, WritesFixedWidthLinesThatReadBack) {
  struct Case {
    ScheduledGame game;
    std::string_view line;
  };
  // Data lines put the home team first, unlike the source lines, and pad game numbers to three
  // digits, so 1 is written as 001.
  const Case cases[] = {
      {{4, 8, 1, "BAL", 1, "CHA", 1, false}, "0408 Mon BAL 001 CHA 001 D"},
      {{8, 6, 2, "TEX", 106, "CLE", 108, true}, "0806 Tue TEX 106 CLE 108 N"},
      {{10, 6, 0, "SFN", 162, "LAN", 162, false}, "1006 Sun SFN 162 LAN 162 D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(gd::tools::format_data_line(c.game), c.line);
    // Reads the expected literal rather than the formatter's output, so a failure in writing does
    // not hide or cause one in reading.
    const auto parsed = gd::tools::parse_data_line(c.line);
    ASSERT_TRUE(parsed.game.has_value()) << parsed.error;
    EXPECT_EQ(*parsed.game, c.game);
  }
}

TEST(DataLine, RefusesMalformedLines) {
  struct Case {
    std::string_view line;
    std::string_view error;
  };
  // The layout is strict: a missing field, a trailing space or a number padded with a blank is
  // refused. The day/night letter must be a capital here, though source lines use lower case.
  // "0431 Wed" would match May 1 if the date rolled over, so the date check itself has to catch
  // it.
  const Case cases[] = {
      {"", "expected"},
      {"0408 Mon BAL 001 CHA 001", "expected"},
      {"0408 Mon BAL 001 CHA 001 D ", "expected"},
      {"0408 Mon BAL  01 CHA 001 D", "expected"},
      {"0408 Mon BAL 001 CHA 001 d", "day/night"},
      {"0431 Wed BAL 001 CHA 001 D", "no such date"},
      {"1308 Mon BAL 001 CHA 001 D", "not MMDD"},
      {"0408 Sun BAL 001 CHA 001 D", "not the date's"},
      {"0408 Mon BAX 001 CHA 001 D", "unknown home team"},
      {"0408 Mon BAL 001 CHA 000 D", "visiting game number"},
      {"0408 Mon BAL 001 BAL 001 D", "plays itself"},
      {"#408 Mon BAL 001 CHA 001 D", "not MMDD"},  // a comment is no game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const auto parsed = gd::tools::parse_data_line(c.line);
    EXPECT_FALSE(parsed.game.has_value());
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
  }
}

TEST(DataFileHeader, IsCommentsOnlyAndCarriesTheNoticeUnchanged) {
  const std::string header = gd::tools::data_file_header();
  // Fatal because back() on an empty string is undefined. The closing newline lets whatever
  // follows the header start on its own line.
  ASSERT_FALSE(header.empty());
  EXPECT_EQ(header.back(), '\n');
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(gd::tools::is_comment_line(line));
  }
  std::istringstream notice{std::string(gd::teams::kRetrosheetNotice)};
  int notice_lines = 0;
  for (std::string line; std::getline(notice, line); ++notice_lines) {
    SCOPED_TRACE(line);
    // Newlines on both sides force a whole-line match, with the notice text directly after the
    // '#'. The leading one also means that a notice line cannot be the header's first line.
    EXPECT_NE(header.find("\n#" + line + "\n"), std::string::npos);
  }
  // Fixes the count so that an empty notice, for which the loop checks nothing, cannot pass.
  EXPECT_EQ(notice_lines, 3);
}

}  // namespace
