/*
 * Moves a user through the pages of single games. game_key_of turns a raw key into a GameKey,
 * view_after applies it to a GameView and screen_of draws the view that results. A GameView is a
 * plain value holding positions and flags, copied and returned changed, so the pages are worked
 * out anew from the schedule for each drawing. The standings lie over whatever game or list is
 * shown, which keeps its place beneath them.
 */
#include "teams/game_view.h"

#include <algorithm>

#include "teams/game_page.h"
#include "teams/postseason_page.h"
#include "teams/season_lines.h"

namespace gd::teams {
namespace {

using namespace pc::key_codes;

constexpr std::string_view kStandingsKeyLine = "  Up/Down Scroll  T Game  Esc Back";
constexpr std::string_view kNarrowStandingsKeyLine = "Up/Down Scroll  T Game  Esc Back";

// A line that shows a game as it was played: each game played has exactly one.
bool is_played_line(const SeasonLine& line) {
  // The result of a moved game also hangs on the line of its old date; without the second test,
  // stepping would stop at that game twice.
  return line.result != nullptr && line.kind != SeasonLine::Kind::not_as_scheduled;
}

// The line of the team's game played before or after line `item`; `item` itself at the ends.
std::size_t neighbour(const std::vector<SeasonLine>& season, std::size_t item, bool forward) {
  if (forward) {
    for (std::size_t i = item + 1; i < season.size(); ++i) {
      if (is_played_line(season[i])) return i;
    }
  } else {
    // `i` runs one above the line looked at, so the unsigned count can stop at 0 without wrapping.
    for (std::size_t i = std::min(item, season.size()); i > 0; --i) {
      if (is_played_line(season[i - 1])) return i - 1;
    }
  }
  return item;
}

// The date the standings are shown for. A postponed line uses the day its game was played, not the
// day it was scheduled; the postseason uses the last day of the season.
std::optional<Date> date_of_view(const Schedule& schedule, const GameView& view) {
  if (view.shows == GameView::Shows::postseason) return last_game_date();
  const SeasonLine& line = schedule.season().at(view.item);
  if (line.result == nullptr) return date_of(line);
  return Date{line.result->month, line.result->day};
}

}  // namespace

GameKey game_key_of(pc::PcKey key) {
  // Keys without a character of their own, such as the arrows, are told apart by scan code, so
  // this test must come before the one on characters.
  if (key.character == 0 || key.character == kGreyKeyMark) {
    switch (key.scan) {
      case kScanLeft: return GameKey::previous;
      case kScanRight: return GameKey::next;
      case kScanDown: return GameKey::line_forward;
      case kScanUp: return GameKey::line_back;
      default: return GameKey::none;
    }
  }
  switch (key.character) {
    case 'p':
    case 'P': return GameKey::previous;
    case 'n':
    case 'N': return GameKey::next;
    case 'j':
    case 'J': return GameKey::line_forward;
    case 'k':
    case 'K': return GameKey::line_back;
    case 't':
    case 'T': return GameKey::standings;
    case kCarriageReturn: return GameKey::open;
    case kEscape:
    case kBackspace: return GameKey::back;
    case 'q':
    case 'Q':
    case control_of('C'): return GameKey::quit;
    default: return GameKey::none;
  }
}

GameView game_view_at(std::size_t item) { return GameView{GameView::Shows::game, item}; }

// Refusing a team without postseason games keeps the list in such a view from being empty, which
// view_after and screen_of need when they take 1 from its size.
std::optional<GameView> postseason_view(const Team& team) {
  if (postseason_games_of(team).empty()) return std::nullopt;
  return GameView{GameView::Shows::postseason};
}

// Returns the view to show next, or nullopt when Back leaves the game view altogether. Keys with
// no use in the present view return it unchanged.
std::optional<GameView> view_after(const Schedule& schedule, GameKey key, GameView view) {
  const bool postseason = view.shows == GameView::Shows::postseason;
  const std::size_t post_games = postseason ? postseason_games_of(schedule.team()).size() : 0;
  const bool on_list = postseason && !view.post_game_open;
  switch (key) {
    case GameKey::standings:
      view.standings = !view.standings;
      view.scroll = 0;
      return view;
    case GameKey::back:
      // Back closes one layer at a time: the standings, then an opened postseason game, then the
      // view itself.
      if (view.standings) {
        view.standings = false;
      } else if (postseason && view.post_game_open) {
        view.post_game_open = false;
      } else {
        return std::nullopt;
      }
      return view;
    case GameKey::line_forward:
    case GameKey::line_back: {
      const bool forward = key == GameKey::line_forward;
      if (view.standings) {
        const std::size_t limit = standings_scroll_limit(schedule);
        // Subtracting the comparison takes off 1 above the top and 0 at it, so the unsigned
        // position cannot wrap.
        view.scroll = forward ? std::min(view.scroll + 1, limit) : view.scroll - (view.scroll > 0);
      } else if (on_list) {
        view.post = forward ? std::min(view.post + 1, post_games - 1) : view.post - (view.post > 0);
      }
      return view;
    }
    case GameKey::previous:
    case GameKey::next: {
      const bool forward = key == GameKey::next;
      // Previous and Next step between open games only; on the list, the line keys move the choice
      // instead.
      if (view.standings || on_list) return view;
      if (postseason) {
        view.post = forward ? std::min(view.post + 1, post_games - 1) : view.post - (view.post > 0);
      } else {
        view.item = neighbour(schedule.season(), view.item, forward);
      }
      return view;
    }
    case GameKey::open:
      if (on_list && !view.standings) view.post_game_open = true;
      return view;
    case GameKey::none:
    // Quit leaves the view as it is, so a caller has to act on that key itself.
    case GameKey::quit: return view;
  }
  return view;
}

Page screen_of(const Schedule& schedule, const GameView& view) {
  const Team& team = schedule.team();
  const Layout& layout = schedule.layout();
  const bool narrow = layout.columns < kWideColumns;
  if (view.standings) {
    return standings_screen_on(team, layout, date_of_view(schedule, view), view.scroll, "",
                               narrow ? kNarrowStandingsKeyLine : kStandingsKeyLine);
  }
  if (view.shows == GameView::Shows::postseason) {
    const std::vector<std::size_t> games = postseason_games_of(team);
    const std::size_t current = std::min(view.post, games.size() - 1);
    // view.post counts among this team's postseason games; games[current] turns it into the index
    // among all of them that a GameRef needs.
    if (view.post_game_open) return game_screen(team, layout, GameRef{true, games[current]});
    return postseason_screen(team, layout, current);
  }
  const SeasonLine& line = schedule.season().at(view.item);
  if (const std::optional<GameRef> game = game_of(line)) return game_screen(team, layout, *game);
  // Reached only for a line without a result, which must therefore have its scheduled game set.
  return not_played_screen(team, layout, *line.scheduled);
}

}  // namespace gd::teams
