// The divisions' races: who leads, by how much, the places and their ties, and the standings as
// lines. The ranking and the places are pure functions of the records, so that a crafted race
// can test them; standings_after and place_text apply them to the season as played.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "teams/schedule.h"

namespace gd::teams {

// A division's standing after every game through a date.
struct Standing {
  std::uint8_t team;  // index into teams()
  int wins;
  int losses;
  int games_behind_halves;  // behind the leader, in half games
};

// One team's record in a race, with what breaks a tie.
struct RaceEntry {
  std::uint8_t team;
  int wins;
  int losses;
  int final_rank;         // the Databank's place in the division, for a race that is over
  std::string_view name;  // for a race still on
};

// The race's standings, best winning percentage first (a team that has not played is compared
// by its wins alone). Ties go by more wins, then, once the race is over, by the final rank, else
// by name; games behind are counted from the first.
std::vector<Standing> ranked(std::span<const RaceEntry> entries, bool over);

// A team's place in ranked standings: 1 plus the teams with a better percentage, whether one
// has the same, and the half games it is behind, or (alone in first) ahead of the second.
struct DivisionPlace {
  int place = 0;
  bool tied = false;
  bool alone_in_first = false;
  int halves = 0;
};
DivisionPlace place_in(std::span<const Standing> standings, std::size_t team);

// The division's teams (league "American"/"National", division "East"/"West") with their
// records after every game played through month/day, ranked.
std::vector<Standing> standings_after(std::string_view league, std::string_view division, int month,
                                      int day);

// The team's final place as the season page says it: "won the AL East by 7 games", "tied for 2nd
// in the NL West, 3.5 games behind".
std::string place_text(const Team& team);

// The standings of the four divisions after every game through month/day as lines, the team
// marked with '>': two divisions a row in 80 columns (the American League on the left), one in
// 40 (the team's league first).
std::vector<std::string> standings_lines(const Team& team, int month, int day, bool narrow);

// Their title: "Standings after Aug 13", "Final standings" from the last date of the season on,
// "Standings before the season" before its first.
std::string standings_title(int month, int day);

}  // namespace gd::teams
