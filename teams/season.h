#pragma once

// The 1991 season as it was played, fixed at build time like the schedule: every game's
// result (Retrosheet's game log) and each team's season (the Baseball Databank), through
// teams/data/season1991.txt, which the build turns into compiled-in tables.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "teams/schedule.h"

namespace gd::teams {

// The Databank asks for its attribution and licence wherever its data goes; the season
// page carries the short form, the plain text and the documents the whole.
inline constexpr std::string_view kDatabankNotice =
    "Season totals, managers, All-Stars, awards and postseason: the Baseball\n"
    "Databank, compiled by the Chadwick Baseball Bureau and based in part on the\n"
    "Lahman Baseball Database, Copyright (C) 1996-2015 by Sean Lahman. Licensed\n"
    "under the Creative Commons Attribution-ShareAlike 3.0 Unported License\n"
    "(http://creativecommons.org/licenses/by-sa/3.0/); what is made from it is\n"
    "shared under the same licence.\n";
inline constexpr std::string_view kDatabankShortNotice =
    "Season data: Baseball Databank, CC BY-SA 3.0";

// A team's totals in one game, as its box score sums them.
struct BoxTotals {
  std::uint8_t at_bats;
  std::uint8_t hits;
  std::uint8_t doubles;
  std::uint8_t triples;
  std::uint8_t home_runs;
  std::uint8_t walks;
  std::uint8_t strikeouts;
  std::uint8_t left_on_base;
  std::uint8_t errors;
};

// A pitcher of pitchers(); kNoPitcher where there is none (a game without a save).
inline constexpr std::uint16_t kNoPitcher = 0xFFFF;

// One game as the game log gives it, the visitors first: the regular season's in the order
// played (games_played()), the postseason's (postseason_games()).
struct PlayedGame {
  std::uint8_t month;
  std::uint8_t day;
  std::uint8_t weekday;      // 0 = Sunday ... 6 = Saturday
  std::uint8_t game_of_day;  // 0 alone, 1 or 2 of a doubleheader
  std::uint8_t visitor;      // index into teams()
  std::uint8_t home;
  std::uint8_t visitor_runs;
  std::uint8_t home_runs;
  std::uint8_t innings;  // the visitors' turns at bat
  char time;             // 'D' day, 'N' night, '-' not known
  char protest;          // 'V' by the visitors, 'H' by the home team, '-' none
  // The scheduled game it was (for the postseason, its own date and park).
  std::uint8_t scheduled_month;
  std::uint8_t scheduled_day;
  bool at_scheduled_home;  // the home team is the schedule's
  // The game numbers the home team and the visitor had for that scheduled game.
  std::uint8_t home_scheduled_number;
  std::uint8_t visitor_scheduled_number;
  std::uint16_t minutes;    // time of game; 0 not known
  std::int32_t attendance;  // -1 not known
  // Into pitchers(); the save may be kNoPitcher.
  std::uint16_t winner, loser, saver, visiting_starter, home_starter;
  BoxTotals visitor_totals, home_totals;
  // The line scores as Retrosheet writes them ("00(10)000000", "x" where the home team did not
  // bat): line_scores() from line_score, the visitors' then the home team's.
  std::uint16_t line_score;
  std::uint8_t visitor_line_size, home_line_size;
};

// The regular season's games in the order played (date, then game of the day).
std::span<const PlayedGame> games_played();

// The pitchers' names (Retrosheet's spelling), one a pitcher.
std::span<const std::string_view> pitchers();
std::string_view pitcher_name(std::uint16_t pitcher);

// A game's line scores, the visitors' and the home team's, as Retrosheet writes them.
std::string_view visitor_line_score(const PlayedGame& game);
std::string_view home_line_score(const PlayedGame& game);
// The runs of each inning of a line score; -1 for an 'x'.
std::vector<int> innings_of(std::string_view line_score);

// A pitcher's wins, losses and saves over `games` through games[last] (its pitchers of record).
struct PitcherRecord {
  int wins = 0;
  int losses = 0;
  int saves = 0;
};
PitcherRecord pitcher_record(std::span<const PlayedGame> games, std::size_t last,
                             std::uint16_t pitcher);

// One game played, seen from one team's side, in the order the team played them.
struct Result {
  std::uint8_t month;
  std::uint8_t day;
  std::uint8_t weekday;      // 0 = Sunday ... 6 = Saturday
  std::uint8_t game_of_day;  // 0 alone, 1 or 2 of a doubleheader
  bool home;                 // played at the team's park
  std::uint8_t opponent;     // index into teams()
  std::uint8_t runs;         // the team's
  std::uint8_t opponent_runs;
  std::uint8_t innings;
  char time;          // 'D' day, 'N' night, '-' not known
  std::uint8_t wins;  // the team's record after the game
  std::uint8_t losses;
  // The scheduled game it was: its date and whether the team was at home. A game played on
  // its date at its park is "as scheduled"; any other is a make-up or a moved game.
  std::uint8_t scheduled_month;
  std::uint8_t scheduled_day;
  bool scheduled_home;
  std::uint16_t game;  // index into games_played()

  bool won() const { return runs > opponent_runs; }
  bool as_scheduled() const {
    return month == scheduled_month && day == scheduled_day && home == scheduled_home;
  }
};

// The team's games played, in the order played.
std::span<const Result> results_of(const Team& team);

// The result of a scheduled game of the team (an element of games_of(team)), played on any
// date at any park; nullptr for the games never played.
const Result* result_of(const Team& team, const Game& game);

struct ManagerStint {
  std::string_view name;
  std::uint8_t wins;
  std::uint8_t losses;
};

struct Award {
  std::string_view person;
  std::string_view award;
};

struct Series {
  std::string_view round;  // "ALCS", "NLCS", "World Series"
  std::uint8_t winner;     // index into teams()
  std::uint8_t wins;
  std::uint8_t loser;
  std::uint8_t losses;
};

struct TeamSeason {
  std::uint8_t rank;  // the Databank's place in the division
  std::uint8_t wins;
  std::uint8_t losses;
  std::uint16_t runs;
  std::uint16_t runs_allowed;
  std::uint32_t attendance;  // at home, the official figure
  std::uint8_t home_games;   // the Databank's count, the Expos' games moved away not among them
  std::string_view park;
  std::string_view park_id;  // Retrosheet's ("BAL11"): every game at home was played there
  std::string_view city;
  std::span<const ManagerStint> managers;  // in order
  std::span<const std::string_view> all_stars;
  std::span<const Award> awards;
};

// The team's season; a team not of teams() gets an empty one.
const TeamSeason& season_of(const Team& team);

// The postseason's series in the order played.
std::span<const Series> postseason();

// The postseason's games in the order played, and the series and number of each.
std::span<const PlayedGame> postseason_games();
struct SeriesGame {
  std::string_view round;  // as Series::round
  std::uint8_t number;     // from 1
};
SeriesGame series_game(std::size_t postseason_game);

// The last date a game was played on: the date of the final standings.
struct Date {
  int month;
  int day;
};
Date last_game_date();

// ".574", "1.000"; ".000" with no game played.
std::string winning_percentage(int wins, int losses);

}  // namespace gd::teams
