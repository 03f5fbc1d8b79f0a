#pragma once

// The 1991 season as it was played, fixed at build time like the schedule: every game's
// result (Retrosheet's game log) and each team's season (the Baseball Databank), through
// teams/data/season1991.txt, which the build turns into compiled-in tables.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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
  std::uint32_t attendance;  // at home
  std::string_view park;
  std::string_view city;
  std::span<const ManagerStint> managers;  // in order
  std::span<const std::string_view> all_stars;
  std::span<const Award> awards;
};

// The team's season; a team not of teams() gets an empty one.
const TeamSeason& season_of(const Team& team);

// The postseason's series in the order played.
std::span<const Series> postseason();

// The last date a game was played on: the date of the final standings.
struct Date {
  int month;
  int day;
};
Date last_game_date();

// ".574", "1.000"; ".000" with no game played.
std::string winning_percentage(int wins, int losses);

}  // namespace gd::teams
