// One game on a page of its own: the heading (who, when, where, how many, how long), the line
// score with R, H and E, the pitchers of record with their records after it, the starters, each
// team's record and place that day, the notes, and the box totals where there is room. Pure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "teams/pagination.h"
#include "teams/schedule.h"
#include "teams/season.h"
#include "teams/season_lines.h"

namespace gd::teams {

// A game played: of the regular season (an index into games_played()) or of the postseason
// (into postseason_games()).
struct GameRef {
  bool postseason = false;
  std::size_t index = 0;
  friend bool operator==(const GameRef&, const GameRef&) = default;
};

// The game a season line stands for: the game as it was played, also on a "Postponed" or
// "Moved" line; nullopt for a game never played.
std::optional<GameRef> game_of(const SeasonLine& line);

const PlayedGame& played_game(GameRef game);

// The page's lines, at most 40 characters each when `narrow`, else at most 79. The box totals
// come last, so that a page without room for them can leave them off (`with_totals`).
std::vector<std::string> game_page_lines(GameRef game, bool narrow, bool with_totals = true);

// For a scheduled game never played: who, when and where, and a line saying so.
std::vector<std::string> not_played_lines(const Team& team, const Game& game, bool narrow);

// The game's screen among the team's pages: its lines, without the box totals where they do not
// fit; headed by the team's game number ("Game 12 of 162") or the series.
Page game_screen(const Team& team, const Layout& layout, GameRef game);
// The same for a scheduled game never played.
Page not_played_screen(const Team& team, const Layout& layout, const Game& game);

// "2:35"; empty when not known.
std::string time_of_game(int minutes);

}  // namespace gd::teams
