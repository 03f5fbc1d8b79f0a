// A team's 1991 schedule as text: the screens of a terminal of any size, the keys that move
// through them, and the plain-text form for an output that is not a terminal. Pure: no
// platform, no terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/keys.h"
#include "console/pc/video.h"
#include "teams/schedule.h"
#include "teams/season.h"

namespace gd::teams {

inline constexpr int kWideColumns = 80;
inline constexpr int kNarrowColumns = 40;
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
};

// "American League East" and so on.
std::string league_and_division(const Team& team);
// "AL East" and so on.
std::string short_division(const Team& team);
// The scheduled part of a game's line, without indentation: "Mon Apr  8  vs  Chicago White Sox
// Day" (43 characters, the opponent and the time padded).
std::string game_line(const Game& game);
// The same facts in 18 characters for 40 columns: "Mon   4/8 vs CWS D".
std::string narrow_game_line(const Game& game);
// "April" ... "October".
std::string_view month_name(int month);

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
// A line as the schedule pages show it, without indentation (see pages.cpp for the columns):
// "Mon Apr  8  vs  Chicago White Sox      Day    L 1-9          0-1".
std::string season_line_text(const SeasonLine& line, bool narrow);
// "W 9-1", "L 2-3 (10)": the team's runs first, the innings where there were not nine.
std::string result_text(const Result& result);

// The season summary's lines, without indentation, wrapped to `width` characters: record,
// place, runs, park, attendance, managers, All-Stars, awards, postseason, the Databank's line.
std::vector<std::string> season_summary(const Team& team, std::size_t width);

// The standings of the four divisions after every game through month/day as lines, the team
// marked with '>': two divisions a row in 80 columns (the American League on the left), one in
// 40 (the team's league first).
std::vector<std::string> standings_lines(const Team& team, int month, int day, bool narrow);

// What a key does to the screens.
enum class PageKey {
  none,
  next,
  previous,
  first,
  last,
  line_forward,
  line_back,
  season,
  standings,
  quit
};
PageKey page_key_of(pc::PcKey key);
// The page shown after `key` on page `page` of `count` (count >= 1); the first and the last
// page are the ends, nothing wraps.
std::size_t page_after(PageKey key, std::size_t page, std::size_t count);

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
  // The screen whose body begins at line `top`.
  Page screen_at(std::size_t top) const;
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
  std::size_t body_rows() const { return static_cast<std::size_t>(layout_.rows - 5); }

  const Team* team_;
  Layout layout_;
  std::vector<Line> lines_;
  std::vector<std::size_t> page_tops_;
  std::size_t season_top_ = 0;
};

// The standings screen over the schedule's screen from `top`: the header, the date the
// standings are after ("Standings after Sat Apr 27", "Final standings"), and the standings
// lines from `scroll` on, as many as fit.
Page standings_screen(const Schedule& schedule, std::size_t top, std::size_t scroll);
// The furthest the standings lines can scroll in the layout.
std::size_t standings_scroll_limit(const Schedule& schedule);

// The pages of `layout`, the first to the last.
std::vector<Page> pages_of(const Team& team, Layout layout = {});

// The whole season as lines of plain text, each ending in "\n": the header, the season lines
// month by month, the season summary, the final standings, Retrosheet's notice and the
// Databank's.
std::string plain_text_of(const Team& team);

// Writes `page` over the whole of `video` (set to the page's size if it is not), light grey on
// black, with the cursor hidden.
void draw_page(const Page& page, pc::VideoMemory& video);

}  // namespace gd::teams
