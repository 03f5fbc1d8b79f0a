// A team's season a screen at a time: the run of lines from Retrosheet's notice to the season
// page, cut into pages for a terminal of any size, and the standings screen over any of them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/video.h"
#include "teams/keys.h"
#include "teams/schedule.h"
#include "teams/season.h"
#include "teams/season_lines.h"
#include "teams/text.h"

namespace gd::teams {

// The header (3 rows), a month heading and a game, a blank row and the key line.
inline constexpr int kFewestRows = 7;
// A page is never taller than this: any team's whole schedule fits on one page of it, and the
// rows of a taller terminal would only stay blank, at a cost that grows with them.
inline constexpr int kMostRows = 1000;

// The shape the screens are laid out for: 80 columns, or 40 on a terminal narrower than 80,
// and as many rows as the terminal has (up to kMostRows).
struct Layout {
  int columns = kWideColumns;
  int rows = 25;
  friend bool operator==(const Layout&, const Layout&) = default;
};
Layout layout_for(pc::Geometry terminal);

// The rows of one screen, row 1 first; `layout.rows` of them, each at most `layout.columns`
// characters. The key line is the last.
struct Page {
  Layout layout;
  std::vector<std::string> rows;
  std::optional<std::size_t> highlighted;  // the row (index into rows) shown in reverse
  std::optional<int> cursor_column;        // on the last row, where a question waits for its answer
};

// The team's schedule as one run of lines (Retrosheet's notice, then month headings with
// their season lines, then the season summary under its heading), shown a screen at a time
// from any line on. A screen's body begins with a heading (the month's own, or "<Month>
// (continued)" when its games go on from above) and never ends with a heading whose first
// line it cannot show; the season summary begins a page of its own. Pages are the screens that
// follow one another from the first line; moving a line at a time shows the screens between.
class Schedule {
 public:
  Schedule(const Team& team, Layout layout);

  const Team& team() const { return *team_; }
  const Layout& layout() const { return layout_; }
  std::size_t page_count() const { return page_tops_.size(); }
  // The first line of page `page`.
  std::size_t page_top(std::size_t page) const { return page_tops_.at(page); }
  // The first line of the season summary's page.
  std::size_t season_top() const { return season_top_; }
  // The page a screen from line `top` counts as: the last one that begins at or above it.
  std::size_t page_holding(std::size_t top) const;
  // The screen whose body begins at line `top`, with the game `current` (an index into
  // season()) highlighted where the screen shows it.
  Page screen_at(std::size_t top, std::optional<std::size_t> current = std::nullopt) const;

  // The season lines the game lines show, in order: the current game is an index into them.
  const std::vector<SeasonLine>& season() const { return season_; }
  // The row (index into a Page's rows) that the screen from `top` shows game `item` on.
  std::optional<std::size_t> row_of(std::size_t top, std::size_t item) const;
  // The game the screen from `top` shows on `row`, or the one nearest to it (the lower of two
  // as near); nullopt for a screen without games.
  std::optional<std::size_t> game_near(std::size_t top, std::size_t row) const;
  // The screen nearest to `top` that shows game `item`: `top` itself if it does, else scrolled
  // a line at a time until the game is in sight at the screen's edge (with its month's heading
  // above the first game of a month).
  std::size_t top_showing(std::size_t top, std::size_t item) const;
  // The first line of the page that holds game `item`.
  std::size_t page_top_of(std::size_t item) const;
  // The line the screen begins at after `key`; the first line and the last page's first
  // line are the ends. The season key goes to the season summary's page.
  std::size_t top_after(PageKey key, std::size_t top) const;
  // The same place in `other` (the schedule laid out anew): the page holding the first game
  // shown from `top`, or the season summary's.
  std::size_t same_place_in(const Schedule& other, std::size_t top) const;
  // The date of the last game line a screen from `top` shows, or of the last one above it;
  // nullopt before the first. From the season summary on: the season's last day.
  std::optional<Date> last_date_at(std::size_t top) const;

 private:
  enum class Kind { notice, blank, heading, game, season_heading, season };
  struct Line {
    Kind kind;
    std::string text;          // indented
    std::string_view section;  // the heading it stands under
    std::size_t item = 0;      // for game lines, the line's index in season_lines()
    Date date{0, 0};           // for game lines
  };
  std::size_t lines_on_screen(std::size_t top) const;
  // The first line a screen from `top` shows, and the row it is on.
  std::size_t shown_from(std::size_t top) const;
  std::size_t first_row(std::size_t top) const;
  std::size_t body_rows() const { return static_cast<std::size_t>(layout_.rows - 5); }

  const Team* team_;
  Layout layout_;
  std::vector<SeasonLine> season_;
  std::vector<std::size_t> game_lines_;  // for each of season_, its line
  std::vector<Line> lines_;
  std::vector<std::size_t> page_tops_;
  std::size_t season_top_ = 0;
};

// The standings screen over the schedule's screen from `top`: the header, the date the
// standings are after ("Standings after Sat Apr 27", "Final standings"), and the standings
// lines from `scroll` on, as many as fit. The date is the screen's last, or `through_date`.
Page standings_screen(const Schedule& schedule, std::size_t top, std::size_t scroll,
                      std::optional<Date> through_date = std::nullopt);

// A screen of the schedule's layout with the team's header (`title` at its right), `body` from
// the first body row on (as many lines as fit) and `key_line` last.
Page screen_with(const Schedule& schedule, std::string_view title, std::vector<std::string> body,
                 std::string_view key_line);
// The standings screen after every game through `date` (nullopt: before the season), headed by
// `subtitle`, with `key_line`.
Page standings_screen_on(const Team& team, const Layout& layout, std::optional<Date> date,
                         std::size_t scroll, std::string_view subtitle, std::string_view key_line);
// The furthest the standings lines can scroll in the layout.
std::size_t standings_scroll_limit(const Schedule& schedule);
std::size_t standings_scroll_limit(const Team& team, const Layout& layout);

// A screen of the team's pages: the header rows (the team and `title`, its league and division and
// `subtitle`), the body's rows from the fourth on as far as they fit above a blank row (indented
// by two on 80 columns), and `key_line` on the last row.
Page framed_screen(const Team& team, const Layout& layout, std::string_view title,
                   std::string_view subtitle, const std::vector<std::string>& body,
                   std::string_view key_line);
// The index into a framed screen's rows of its body's first row.
inline constexpr std::size_t kBodyRowIndex = 3;
// The rows a framed screen has for its body.
std::size_t body_rows_of(const Layout& layout);

// The pages of `layout`, the first to the last.
std::vector<Page> pages_of(const Team& team, Layout layout = {});

}  // namespace gd::teams
