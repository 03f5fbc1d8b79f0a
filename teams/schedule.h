#pragma once

// The 1991 regular-season schedule of the 26 teams, fixed at build time.
// The games come from Retrosheet's schedule through teams/data/schedule1991.txt;
// the build turns that file into a compiled-in table, so nothing is read at run time.

#include <cstdint>
#include <span>
#include <string_view>

#include "league/team_table.h"

namespace gd::teams {

// Retrosheet asks that every use of its data carry this notice, unchanged.
inline constexpr std::string_view kRetrosheetNotice =
    "     The information used here was obtained free of\n"
    "     charge from and is copyrighted by Retrosheet.  Interested\n"
    "     parties may contact Retrosheet at \"www.retrosheet.org\".\n";

// The team table every program shares.
using Team = league::Team;

struct Game {
  std::uint8_t month;     // 4 (April) to 10 (October)
  std::uint8_t day;       // 1 to 31
  std::uint8_t weekday;   // 0 = Sunday ... 6 = Saturday
  bool home;              // the team plays at home
  bool night;             // a night game; otherwise a day game
  std::uint8_t opponent;  // index into teams()
  std::uint8_t number;    // the team's own game number, 1 to 162
};

// The 26 teams in menu order (league::kTeams).
std::span<const Team> teams();

// The team whose program name is exactly `program`; nullptr if there is none.
const Team* find_team(std::string_view program);

// The team's games in date order. `team` is an element of teams() or a copy of one
// (matched by program name); any other team has no games.
std::span<const Game> games_of(const Team& team);

}  // namespace gd::teams
