// A team's 1991 schedule as text: the pages of the 80x25 screen, the keys that turn them, and
// the plain-text form for an output that is not a terminal. Pure: no platform, no terminal.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform/keys.h"
#include "console/platform/video.h"
#include "teams/schedule.h"

namespace gd::teams {

inline constexpr int kPageRows = 25;
inline constexpr int kPageColumns = 80;
inline constexpr int kKeyRow = 25;

// The rows of one screen, row 1 first; each at most kPageColumns characters.
struct Page {
  std::array<std::string, kPageRows> rows;
};

// "American League East" and so on.
std::string league_and_division(const Team& team);
// One game as a line, without indentation: "Mon  Apr  8   vs  Chicago White Sox      Day".
std::string game_line(const Game& game);
// "April" ... "October".
std::string_view month_name(int month);

// The team's schedule cut into screens. Every page has the team's header, a body that begins
// with a month heading (the month's own or "<Month> (continued)"), and the key line on row 25.
// The first page also carries Retrosheet's notice.
std::vector<Page> pages_of(const Team& team);

// The whole schedule as lines of plain text, each ending in "\n": the header, the games
// month by month, and Retrosheet's notice.
std::string plain_text_of(const Team& team);

// What a key does to the pages.
enum class PageKey { none, next, previous, first, last, quit };
PageKey page_key_of(platform::PcKey key);
// The page shown after `key` on page `page` of `count` (count >= 1); the first and the last
// page are the ends, nothing wraps.
std::size_t page_after(PageKey key, std::size_t page, std::size_t count);

// Writes `page` over the whole of `video` (made 80x25 if it is not), light grey on black,
// with the cursor hidden.
void draw_page(const Page& page, platform::VideoMemory& video);

}  // namespace gd::teams
