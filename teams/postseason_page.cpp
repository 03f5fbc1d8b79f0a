/*
 * Lays out a team's postseason as lines of text and frames the part of them that shows the current
 * game. postseason_lines writes each series heading followed by its games and notes the line where
 * each game starts. postseason_screen uses those starts both to choose the first line shown and to
 * place the highlight, so the starts must stay in step with the list from postseason_games_of.
 */
#include "teams/postseason_page.h"

#include <algorithm>

#include "teams/game_page.h"
#include "teams/season.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

constexpr std::string_view kPostseason = "1991 Postseason";
constexpr std::string_view kKeyLine = "  Up/Down Game  Enter Open  Esc Back";
constexpr std::string_view kNarrowKeyLine = "Up/Down Game  Enter Open  Esc Back";
constexpr std::size_t kWideWidth = 77;  // indented by two, the last column free
constexpr std::size_t kNarrowWidth = 40;

// `items` joined by ", " in lines of `width`, each item kept whole on its line.
std::vector<std::string> wrapped_items(const std::vector<std::string>& items, std::size_t width) {
  constexpr char kUnbroken = '\x01';  // a blank that does not end a word
  std::string text;
  for (std::string item : items) {
    std::replace(item.begin(), item.end(), ' ', kUnbroken);
    text += (text.empty() ? "" : ", ") + item;
  }
  std::vector<std::string> lines = wrapped(text, width);
  for (std::string& line : lines) std::replace(line.begin(), line.end(), kUnbroken, ' ');
  return lines;
}

// "ALCS: Minnesota Twins 4, Toronto Blue Jays 1"
std::vector<std::string> series_lines(const Series& s, std::size_t width) {
  return wrapped_items({std::string(s.round) + ": " + std::string(teams()[s.winner].name) + " " +
                            std::to_string(s.wins),
                        std::string(teams()[s.loser].name) + " " + std::to_string(s.losses)},
                       width);
}

// "Game 7  Sun Oct 27  ATL 0 at MIN 1 (10)", then the park and the pitchers of record.
std::vector<std::string> game_lines(std::size_t index, std::size_t width) {
  const PlayedGame& g = postseason_games()[index];
  const Team& home = teams()[g.home];
  std::string score = std::string(teams()[g.visitor].code) + " " + std::to_string(g.visitor_runs) +
                      " at " + std::string(home.code) + " " + std::to_string(g.home_runs);
  if (g.innings != 9) score += " (" + std::to_string(g.innings) + ")";
  static constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::vector<std::string> lines;
  lines.push_back("Game " + std::to_string(series_game(index).number) + "  " +
                  std::string(kWeekdays[g.weekday % 7]) + " " + short_date(g.month, g.day) + "  " +
                  score);
  const std::string indent = "        ";
  // Wrapped to what the indent of 8 leaves, 77 - 8 = 69 or 40 - 8 = 32, so the indented lines
  // still fit the width.
  for (const std::string& line :
       wrapped(std::string(home.park) + ", " + std::string(home.city), width - indent.size()))
    lines.push_back(indent + line);
  std::vector<std::string> pitchers = {"W " + std::string(pitcher_name(g.winner)),
                                       "L " + std::string(pitcher_name(g.loser))};
  // Not every game has a save, and the marker for none has no name to print.
  if (g.saver != kNoPitcher) pitchers.push_back("S " + std::string(pitcher_name(g.saver)));
  for (const std::string& line : wrapped_items(pitchers, width - indent.size()))
    lines.push_back(indent + line);
  return lines;
}

}  // namespace

std::vector<std::size_t> postseason_games_of(const Team& team) {
  const std::size_t self = league::index_of_team(team);
  std::vector<std::size_t> games;
  const std::span<const PlayedGame> all = postseason_games();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].home == self || all[i].visitor == self) games.push_back(i);
  }
  return games;
}

PostseasonLines postseason_lines(const Team& team, bool narrow) {
  const std::size_t width = narrow ? kNarrowWidth : kWideWidth;
  const std::size_t self = league::index_of_team(team);
  PostseasonLines page;
  const std::vector<std::size_t> games = postseason_games_of(team);
  for (const Series& s : postseason()) {
    if (s.winner != self && s.loser != self) continue;
    if (!page.lines.empty()) page.lines.emplace_back();
    for (std::string& line : series_lines(s, width)) page.lines.push_back(std::move(line));
    for (const std::size_t g : games) {
      // The games are already this team's own, so the round alone tells which series each belongs
      // to.
      if (series_game(g).round != s.round) continue;
      // Noted before the game's lines are added, so it is the index of the first of them. Entry i
      // belongs to game i of postseason_games_of only while postseason() lists the series in the
      // order their games were played.
      page.game_starts.push_back(page.lines.size());
      for (std::string& line : game_lines(g, width)) page.lines.push_back(std::move(line));
    }
  }
  return page;
}

Page postseason_screen(const Team& team, const Layout& layout, std::size_t current) {
  const bool narrow = layout.columns < kWideColumns;
  const PostseasonLines page = postseason_lines(team, narrow);
  const std::size_t rows = body_rows_of(layout);
  std::size_t top = 0;
  if (current < page.game_starts.size()) {
    // The current game's lines in sight, its series' heading too where they fit.
    const std::size_t first = page.game_starts[current];
    // For the last game of a series that another follows, this end takes in the blank line and the
    // next heading as well.
    const std::size_t end =
        current + 1 < page.game_starts.size() ? page.game_starts[current + 1] : page.lines.size();
    if (end > rows) top = std::min(first, end - rows);
  }
  std::vector<std::string> body(page.lines.begin() + static_cast<std::ptrdiff_t>(top),
                                page.lines.end());
  Page screen =
      framed_screen(team, layout, kPostseason, "", body, narrow ? kNarrowKeyLine : kKeyLine);
  if (current < page.game_starts.size())
    screen.highlighted = kBodyRowIndex + page.game_starts[current] - top;
  return screen;
}

}  // namespace gd::teams
