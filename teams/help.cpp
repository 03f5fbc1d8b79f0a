/*
 * Makes the one page that lists the keys. A constant table holds the key names with two versions
 * of their text, and help_screen picks the version, the width of the key column and the indent by
 * the layout's columns. It turns the entries into body rows under a "Keys" heading and hands them
 * to screen_with, with the title and the bottom line, for the finished page.
 */
#include "teams/help.h"

#include <string>
#include <string_view>
#include <vector>

#include "teams/text.h"

namespace gd::teams {
namespace {

struct KeyHelp {
  std::string_view keys;
  std::string_view wide;    // after the keys, on 80 columns; a '\n' starts a second line
  std::string_view narrow;  // the same on 40
};

// clang-format off
constexpr KeyHelp kKeyHelp[] = {
    {"Down, J / Up, K", "the next / previous game (scrolling at the page's edges)", "next / previous game"},
    {"PgDn, Space", "next page, the current game on the same row", "next page"},
    {"PgUp, B, Bksp", "previous page", "previous page"},
    {"Home, g / End, G", "the first / the last game", "first / last game"},
    {"D", "go to a date: 8/13, Aug 13, 13 Aug, 1991-08-13", "a date: 8/13, Aug 13"},
    {"/", "find a text: Detroit, W 9-1, Postponed, (11), Oct 6", "find: Detroit, W 9-1"},
    {"n / N", "the next / previous line holding it", "find again / back"},
    {"S", "the season page, and back", "season page, and back"},
    {"T", "the standings after the page's last date (after D: that\ndate's), and back; on them the page keys turn the pages",
     "standings after the\npage's last date (after\nD: that date's), back"},
    {"Enter", "the game's page; there Left/Right (P/N) the previous and\nnext game, T that date's standings, Esc back here",
     "the game's page; there\nLeft/Right other games,\nT standings, Esc back"},
    {"P", "the postseason: Twins, Blue Jays, Braves and Pirates", "the postseason's games"},
    {"?, h, F1", "this page", "this page"},
    {"Esc, Q", "end (also Ctrl+C, Ctrl+\\ or Ctrl+Break)", "end"},
};
// clang-format on

constexpr std::size_t kWideKeysWidth = 21;
// The longest key names, "Home, g / End, G", take 16 characters, so one blank follows them. That
// leaves 23 of the 40 columns for a narrow text, which a new entry has to keep to on each of its
// lines.
constexpr std::size_t kNarrowKeysWidth = 17;

}  // namespace

Page help_screen(const Schedule& schedule) {
  const bool narrow = schedule.layout().columns < kWideColumns;
  const std::size_t width = narrow ? kNarrowKeysWidth : kWideKeysWidth;
  const std::string indent = narrow ? "" : "  ";
  std::vector<std::string> body = {"Keys"};
  for (const KeyHelp& help : kKeyHelp) {
    std::string_view text = narrow ? help.narrow : help.wide;
    std::string keys = padded(std::string(help.keys), width);
    // One row for each line of the text: the first stands beside the keys, a later one under
    // blanks of the same width.
    for (;;) {
      const std::size_t end = text.find('\n');
      body.push_back(indent + keys + std::string(text.substr(0, end)));
      // Leaves before the step below: npos + 1 wraps to 0, so nothing would be removed and the
      // loop would not end.
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
      keys = blanks(width);
    }
  }
  return screen_with(schedule, "1991 Keys", std::move(body),
                     narrow ? "Any key: back" : "  Any key goes back");
}

}  // namespace gd::teams
