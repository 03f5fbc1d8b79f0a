// A team's 1991 schedule as text: the screens of a terminal of any size, the keys that move
// through them, and the plain-text form for an output that is not a terminal. Pure: no
// platform, no terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/keys.h"
#include "console/pc/video.h"
#include "teams/schedule.h"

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
Layout layout_for(platform::Geometry terminal);

// The rows of one screen, row 1 first; `layout.rows` of them, each at most `layout.columns`
// characters. The key line is the last.
struct Page {
  Layout layout;
  std::vector<std::string> rows;
};

// "American League East" and so on.
std::string league_and_division(const Team& team);
// One game as a line, without indentation: "Mon  Apr  8   vs  Chicago White Sox      Day".
std::string game_line(const Game& game);
// The same facts in 40 columns at most: "Mon   4/8 vs Chicago White Sox     Day".
std::string narrow_game_line(const Game& game);
// "April" ... "October".
std::string_view month_name(int month);

// What a key does to the screens.
enum class PageKey { none, next, previous, first, last, line_forward, line_back, quit };
PageKey page_key_of(platform::PcKey key);
// The page shown after `key` on page `page` of `count` (count >= 1); the first and the last
// page are the ends, nothing wraps.
std::size_t page_after(PageKey key, std::size_t page, std::size_t count);

// The team's schedule as one run of lines (Retrosheet's notice, then month headings with
// their games), shown a screen at a time from any line on. A screen's body begins with a
// month heading (the month's own, or "<Month> (continued)" when its games go on from above)
// and never ends with a heading whose first game it cannot show. Pages are the screens that
// follow one another from the first line; moving a line at a time shows the screens between.
class Schedule {
 public:
  Schedule(const Team& team, Layout layout);

  const Layout& layout() const { return layout_; }
  std::size_t page_count() const { return page_tops_.size(); }
  // The first line of page `page`.
  std::size_t page_top(std::size_t page) const { return page_tops_.at(page); }
  // The page a screen from line `top` counts as: the last one that begins at or above it.
  std::size_t page_holding(std::size_t top) const;
  // The screen whose body begins at line `top`.
  Page screen_at(std::size_t top) const;
  // The line the screen begins at after `key`; the first line and the last page's first
  // line are the ends.
  std::size_t top_after(PageKey key, std::size_t top) const;
  // The same place in `other` (the schedule laid out anew): the page holding the first game
  // shown from `top`.
  std::size_t same_place_in(const Schedule& other, std::size_t top) const;

 private:
  enum class Kind { notice, blank, heading, game };
  struct Line {
    Kind kind;
    std::string text;  // indented
    int month = 0;
    std::size_t game = 0;  // the game's index, for games
  };
  std::size_t lines_on_screen(std::size_t top) const;
  std::size_t body_rows() const { return static_cast<std::size_t>(layout_.rows - 5); }

  const Team* team_;
  Layout layout_;
  std::vector<Line> lines_;
  std::vector<std::size_t> page_tops_;
};

// The pages of `layout`, the first to the last.
std::vector<Page> pages_of(const Team& team, Layout layout = {});

// The whole schedule as lines of plain text, each ending in "\n": the header, the games
// month by month, and Retrosheet's notice.
std::string plain_text_of(const Team& team);

// Writes `page` over the whole of `video` (set to the page's size if it is not), light grey on
// black, with the cursor hidden.
void draw_page(const Page& page, platform::VideoMemory& video);

}  // namespace gd::teams
