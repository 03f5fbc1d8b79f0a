// The postseason of a team that played in it: each of its series with the result, and each
// game with its date, park, score, innings and pitchers of record, one of them current. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "teams/pagination.h"
#include "teams/schedule.h"

namespace gd::teams {

// The team's postseason games: indexes into postseason_games(), in the order played; none for
// a team that did not play in it.
std::vector<std::size_t> postseason_games_of(const Team& team);

// The page's lines, and the line each game of postseason_games_of() begins at.
struct PostseasonLines {
  std::vector<std::string> lines;
  std::vector<std::size_t> game_starts;
};
PostseasonLines postseason_lines(const Team& team, bool narrow);

// The page with game `current` (of postseason_games_of()) highlighted and in sight.
Page postseason_screen(const Team& team, const Layout& layout, std::size_t current);

}  // namespace gd::teams
