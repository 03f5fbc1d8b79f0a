/*
 * Every move takes a Place by value and returns the changed copy, so the schedule itself is only
 * read. place_after picks the mover for a key. The moves that set the current game outright end in
 * with_row, which notes the game's row on the screen. A page turn works the other way round: it
 * reads that row to choose the game and leaves the row alone. The top line has to be settled
 * before either step, since rows are counted from it.
 */
#include "teams/place.h"

#include <algorithm>

#include "teams/finding.h"

namespace gd::teams {
namespace {

// The row the current game is on, where the screen shows it, is the row page turns keep.
Place with_row(const Schedule& schedule, Place place) {
  if (const auto row = schedule.row_of(place.top, place.current)) place.row = *row;
  return place;
}

Place turned(const Schedule& schedule, PageKey action, Place place) {
  place.top = schedule.top_after(action, place.top);
  // The row stays as it was even when the nearest game lies on another one, so a gap on one page
  // does not shift the games picked on the pages after it.
  if (const auto game = schedule.game_near(place.top, place.row)) place.current = *game;
  return place;
}

// A line key moves the current game; on a screen without it (the season summary) the first
// line key goes back to the page that holds it instead.
Place moved_a_line(const Schedule& schedule, bool forward, Place place) {
  if (!schedule.row_of(place.top, place.current)) {
    place.top = schedule.page_top_of(place.current);
    place.back.reset();
    return with_row(schedule, place);
  }
  // Written as current + 1 < size() because size() - 1 would wrap round for an empty season.
  if (forward && place.current + 1 < schedule.season().size()) ++place.current;
  if (!forward && place.current > 0) --place.current;
  place.top = schedule.top_showing(place.top, place.current);
  return with_row(schedule, place);
}

Place scrolled(const Schedule& schedule, bool forward, Place place) {
  const std::size_t limit = standings_scroll_limit(schedule);
  if (forward)
    place.scroll = std::min(place.scroll + 1, limit);
  else if (place.scroll > 0)
    --place.scroll;
  return place;
}

Place season_or_back(const Schedule& schedule, Place place) {
  place.standings = false;
  const bool on_season = place.top >= schedule.season_top();
  if (on_season && place.back) {
    place.top = *place.back;
    place.back.reset();
  } else if (!on_season) {
    place.back = place.top;
    place.top = schedule.season_top();
  }
  return place;
}

}  // namespace

Place first_place(const Schedule& schedule) { return with_row(schedule, Place{}); }

Place place_after(const Schedule& schedule, PageKey action, Place place) {
  if (action != PageKey::standings && action != PageKey::season) place.asked_date.reset();
  switch (action) {
    case PageKey::standings:
      place.standings = !place.standings;
      place.scroll = 0;
      return place;
    case PageKey::season: return season_or_back(schedule, place);
    case PageKey::line_forward:
    case PageKey::line_back: {
      const bool forward = action == PageKey::line_forward;
      return place.standings ? scrolled(schedule, forward, place)
                             : moved_a_line(schedule, forward, place);
    }
    case PageKey::first: place.top = 0; return place_at_game(schedule, place, 0);
    case PageKey::last:
      return place_at_game(schedule, place,
                           schedule.season().empty() ? 0 : schedule.season().size() - 1);
    case PageKey::next:
    case PageKey::previous: return turned(schedule, action, place);
    default: return place;  // the viewer's own keys (questions, help, the game), or none
  }
}

Place place_at_date(const Schedule& schedule, Place place, std::string_view text,
                    std::string& note) {
  const DateGoal goal = find_date(schedule.season(), text);
  note = goal.note;
  if (!goal.item) return place;
  place = place_at_game(schedule, place, *goal.item);
  place.asked_date = goal.date;
  return place;
}

Place place_at_game(const Schedule& schedule, Place place, std::size_t item) {
  if (item >= schedule.season().size()) return place;
  place.current = item;
  if (!schedule.row_of(place.top, item)) place.top = schedule.page_top_of(item);
  return with_row(schedule, place);
}

Place same_place_in(const Schedule& schedule, const Schedule& other, Place place) {
  // Asked of the old schedule before top is replaced. A season summary without the current game
  // thus stays in view instead of jumping to that game.
  const bool current_shown = schedule.row_of(place.top, place.current).has_value();
  place.top = schedule.same_place_in(other, place.top);
  if (current_shown) place.top = other.top_showing(place.top, place.current);
  // A line number of the old layout means nothing in the new one.
  place.back.reset();
  place.scroll = std::min(place.scroll, standings_scroll_limit(other));
  return with_row(other, place);
}

const SeasonLine& current_line(const Schedule& schedule, const Place& place) {
  return schedule.season().at(place.current);
}

Page screen_of(const Schedule& schedule, const Place& place) {
  if (place.standings) {
    return standings_screen(schedule, place.top, place.scroll, place.asked_date);
  }
  return schedule.screen_at(place.top, place.current);
}

}  // namespace gd::teams
