// Where the pages stand: the schedule's screen, the current game on it, or the standings over
// it, and how the page keys move them. Pure, so that every move can be tried without a terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "teams/keys.h"
#include "teams/pagination.h"
#include "teams/season_lines.h"

namespace gd::teams {

struct Place {
  std::size_t top = 0;      // the schedule's screen from this line
  std::size_t current = 0;  // the current game: an index into the schedule's season()
  // The row the current game is kept on when the pages turn: where it was last moved to.
  std::size_t row = 0;
  bool standings = false;
  std::size_t scroll = 0;           // of the standings lines
  std::optional<std::size_t> back;  // where the season key came from, for going back there
  // The date last gone to (D), which the standings are after until the pages move on.
  std::optional<Date> asked_date;
};

// The first page, its first game current.
Place first_place(const Schedule& schedule);
// The place after `action`. The line keys move the current game, the screen scrolling a line
// when it leaves it; the page keys turn the pages and the current game stays on its row (the
// game nearest to it on a page where the row holds none); Home and End go to the first and the
// last game. On the standings the page keys turn the schedule's pages below them (so the
// standings follow the dates) and the line keys scroll the standings. The season key goes to
// the season summary, and from there back to where it came from.
Place place_after(const Schedule& schedule, PageKey action, Place place);
// The first game at the date `text` names, or after it, current (see find_date); the standings
// are then those after that date. `note` gets what went wrong, or is cleared.
Place place_at_date(const Schedule& schedule, Place place, std::string_view text,
                    std::string& note);
// Game `item` current, in sight: on the screen shown if it is there, else on its page.
Place place_at_game(const Schedule& schedule, Place place, std::size_t item);
// The same place in `other`, the schedule laid out anew: the same current game, in sight.
Place same_place_in(const Schedule& schedule, const Schedule& other, Place place);

// The current game's line.
const SeasonLine& current_line(const Schedule& schedule, const Place& place);

// What the place shows: the standings, or the schedule's screen with the current game
// highlighted.
Page screen_of(const Schedule& schedule, const Place& place);

}  // namespace gd::teams
