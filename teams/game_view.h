// The pages a game opens over the schedule: the game's own page (Enter on its line), the
// standings of its date (T), and for the four teams that played in it the postseason page (P)
// with its games' pages. Where they stand and how their keys move them; pure.
#pragma once

#include <cstddef>
#include <optional>

#include "console/pc/keys.h"
#include "teams/pagination.h"

namespace gd::teams {

struct GameView {
  enum class Shows { game, postseason };
  Shows shows = Shows::game;
  // The regular season's game shown: the season line it stands at (an index into the
  // schedule's season()); Left and Right go to the lines of the team's games played.
  std::size_t item = 0;
  // The postseason page's current game (an index into postseason_games_of(team)), and whether
  // its page is open over the postseason page.
  std::size_t post = 0;
  bool post_game_open = false;
  bool standings = false;  // the standings of the game's date over it
  std::size_t scroll = 0;  // of the standings lines
};

enum class GameKey { none, previous, next, line_forward, line_back, standings, open, back, quit };
GameKey game_key_of(pc::PcKey key);

// The game page of season line `item`: the game as it was played, or for a game never played
// the page that says so.
GameView game_view_at(std::size_t item);
// The postseason page, its first game current; nullopt for a team that did not play in it.
std::optional<GameView> postseason_view(const Team& team);

// The view after `key`; nullopt when it goes back to the list (to the line of view.item for a
// regular season's game, as it was for the postseason).
std::optional<GameView> view_after(const Schedule& schedule, GameKey key, GameView view);

Page screen_of(const Schedule& schedule, const GameView& view);

}  // namespace gd::teams
