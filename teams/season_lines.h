// The lines of a team's season: one for every scheduled game with what became of it, and one
// for every game played elsewhere or on another date, as text of 80 or 40 columns.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "teams/schedule.h"
#include "teams/season.h"

namespace gd::teams {

// One line of a team's season. Every scheduled game has one, with what became of it; every
// game played that the schedule did not have on that date and at that park (a make-up, or a
// game moved to the other team's park) has one of its own at the date it was played.
struct SeasonLine {
  enum class Kind { played, not_as_scheduled, extra };
  Kind kind;
  const Game* scheduled;  // the scheduled game (for an extra line, the one it made up)
  const Result* result;   // the game played, if it was; for not_as_scheduled, where it went
};
// The team's lines in date order; within a date, a scheduled game that was not played there
// first, then the games played in their order of the day.
std::vector<SeasonLine> season_lines(const Team& team);
// A line as the schedule pages show it, without indentation (see season_lines.cpp for the
// columns): "Mon Apr  8  vs  Chicago White Sox      Day    L 1-9          0-1".
std::string season_line_text(const SeasonLine& line, bool narrow);
// "W 9-1", "L 2-3 (10)": the team's runs first, the innings where there were not nine.
std::string result_text(const Result& result);

// The scheduled part of a game's line, without indentation: "Mon Apr  8  vs  Chicago White Sox
// Day" (43 characters, the opponent and the time padded).
std::string game_line(const Game& game);
// The same facts in 18 characters for 40 columns: "Mon   4/8 vs CWS D".
std::string narrow_game_line(const Game& game);

// The date a line stands at: the date played for an extra line, else the scheduled one.
Date date_of(const SeasonLine& line);
// The months' lines: the season lines cut where the month changes.
std::vector<std::span<const SeasonLine>> months_of(std::span<const SeasonLine> lines);

}  // namespace gd::teams
