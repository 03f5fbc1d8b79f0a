/*
 * Builds the text of one game's page and hands it to framed_screen. game_page_lines stacks the
 * blocks from top to bottom: heading, line score, pitchers, standings or series, notes and box
 * totals, each made by a helper that returns finished lines. A GameRef's index has meaning only
 * together with its postseason flag, which picks the list of games it counts in, so helpers that
 * take an index must be given that same list. Scheduled games that were never played take a
 * shorter path through not_played_lines.
 */
#include "teams/game_page.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "teams/standings.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

// The page on 80 columns (on 40 the same, the texts wrapped, the line score in blocks of nine
// innings where its innings do not fit a row):
//
//   World Series, game 7                          (the postseason only)
//   Atlanta Braves at Minnesota Twins
//   Sun Oct 27 (Night), Hubert H Humphrey Metrodome, Minneapolis
//   Game 2 of a doubleheader, make-up of Apr 21   (where it applies)
//   Attendance 55,118   Time 3:23
//
//       123 456 789 0    R  H  E
//   ATL 000 000 000 0    0  7  0
//   MIN 000 000 000 1    1 10  0
//
//   W  Jack Morris (2-0)
//   L  Alejandro Pena (0-1, 3 saves)
//   Starters: ATL John Smoltz, MIN Jack Morris
//
//   ATL  Braves lead 3-4 ...                      (records, and places that day)
//   Extra innings: 10                             (the notes)
//
//       AB  H 2B 3B HR BB SO LOB  E
//   ATL ...
// Indented by two on 80 columns, the last column free, as the season lines are.
constexpr std::size_t kWideWidth = 77;
constexpr std::size_t kNarrowWidth = 40;
constexpr std::size_t kCodeWidth = 4;      // "CHA "
// The figures themselves take 5 + 3 + 3 = 11 columns; the twelfth keeps one column free when the
// fit is tested.
constexpr std::size_t kTotalsWidth = 12;   // "    9 10  0"
constexpr std::size_t kInningsAGroup = 3;  // a blank after each third inning
constexpr std::size_t kInningsABlock = 9;

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

const Team& team_at(std::size_t index) { return teams()[index]; }
std::string code_of(std::size_t team) { return std::string(team_at(team).code); }

std::string right(const std::string& text, std::size_t width) { return right_aligned(text, width); }

void add_wrapped(std::vector<std::string>& lines, std::string_view text, std::size_t width) {
  for (std::string& line : wrapped(text, width)) lines.push_back(std::move(line));
}

// `index` must count in `games`. For a postseason game the caller passes the postseason's list, so
// the record in brackets is drawn from those games and not from the season's.
std::string pitcher_text(std::span<const PlayedGame> games, std::size_t index,
                         std::uint16_t pitcher) {
  const PitcherRecord record = pitcher_record(games, index, pitcher);
  std::string text =
      std::string(pitcher_name(pitcher)) + " (" + record_text(record.wins, record.losses);
  if (record.saves > 0)
    text += ", " + std::to_string(record.saves) + (record.saves == 1 ? " save" : " saves");
  return text + ")";
}

// The innings' runs as cells of one width: 1, or 2 in a game with an inning of ten runs.
struct LineScoreRows {
  // Runs by inning; a negative number marks a half inning shown as "x".
  std::vector<int> visitor, home;
  std::size_t cell = 1;
};

// The cells of a group of three innings run together (cells of two characters right-aligned), a
// blank between the groups.
std::string cells(const std::vector<int>& runs, std::size_t first, std::size_t end,
                  std::size_t cell) {
  std::string text;
  for (std::size_t i = first; i < end; ++i) {
    // Groups are counted from `first`, not from the first inning. They still fall on innings 1, 4,
    // 7 and so on because blocks start at multiples of nine.
    if (i > first && (i - first) % kInningsAGroup == 0) text += ' ';
    // `runs` may be shorter than the innings asked for; the missing cells are filled with blanks
    // so that the columns after them stay in line.
    const std::string run = i >= runs.size() ? "" : runs[i] < 0 ? "x" : std::to_string(runs[i]);
    text += right(run, cell);
  }
  return text;
}

// Must agree with what cells() writes, as the R H E columns are placed by it. Ten innings of one
// character make 4 groups: 10 + 3 blanks = 13, as in "123 456 789 0". `count` must be at least 1,
// or the subtraction wraps round.
std::size_t cells_width(std::size_t count, std::size_t cell) {
  const std::size_t groups = (count + kInningsAGroup - 1) / kInningsAGroup;
  return count * cell + groups - 1;
}

// The visitors' innings set the length of the game for both rows. On 40 columns 18 innings still
// fit in one block (4 + 23 + 12 = 39). Twenty do not (4 + 26 + 12 = 42), so nine are written first
// and then the other eleven with the totals.
std::vector<std::string> line_score_lines(const PlayedGame& g, std::size_t width) {
  LineScoreRows rows{innings_of(visitor_line_score(g)), innings_of(home_line_score(g))};
  // One inning of ten runs by either team widens all the cells of both rows and of the header,
  // which keeps the innings under their numbers.
  for (const int r : rows.visitor) rows.cell = std::max<std::size_t>(rows.cell, r >= 10 ? 2 : 1);
  for (const int r : rows.home) rows.cell = std::max<std::size_t>(rows.cell, r >= 10 ? 2 : 1);
  const std::size_t innings = rows.visitor.size();
  std::vector<int> numbers;
  // Only the last digit is shown, so the tenth inning is headed 0 and the eleventh 1.
  for (std::size_t i = 1; i <= innings; ++i) numbers.push_back(static_cast<int>(i % 10));
  const auto block_width = [&](std::size_t count) { return cells_width(count, rows.cell); };
  const auto fits = [&](std::size_t count) {
    return kCodeWidth + block_width(count) + kTotalsWidth <= width;
  };
  // All the innings in one block where they fit beside the code and R H E, else nine a block
  // until the rest fit.
  std::vector<std::string> lines;
  for (std::size_t first = 0; first < innings;) {
    const std::size_t end =
        fits(innings - first) ? innings : std::min(first + kInningsABlock, innings);
    const bool last = end == innings;
    std::string header = blanks(kCodeWidth) + cells(numbers, first, end, rows.cell);
    std::string visitor = code_of(g.visitor) + ' ' + cells(rows.visitor, first, end, rows.cell);
    std::string home = code_of(g.home) + ' ' + cells(rows.home, first, end, rows.cell);
    if (last) {
      // Only the last block carries the totals. The widths 5, 3 and 3 put the last digit of each
      // figure under its letter in "    R  H  E".
      const std::size_t at = kCodeWidth + block_width(end - first);
      header = padded(std::move(header), at) + "    R  H  E";
      visitor = padded(std::move(visitor), at) + right(std::to_string(g.visitor_runs), 5) +
                right(std::to_string(g.visitor_totals.hits), 3) +
                right(std::to_string(g.visitor_totals.errors), 3);
      home = padded(std::move(home), at) + right(std::to_string(g.home_runs), 5) +
             right(std::to_string(g.home_totals.hits), 3) +
             right(std::to_string(g.home_totals.errors), 3);
    }
    if (first > 0) lines.emplace_back();
    lines.push_back(without_trailing_blanks(std::move(header)));
    lines.push_back(std::move(visitor));
    lines.push_back(std::move(home));
    first = end;
  }
  return lines;
}

// The widths, seven times 3, then 4 and 3, must match the heading in game_page_lines, which also
// expects a code of three characters.
std::string totals_row(const std::string& code, const BoxTotals& t) {
  std::string row = code;
  for (const int n : {t.at_bats, t.hits, t.doubles, t.triples, t.home_runs, t.walks, t.strikeouts})
    row += right(std::to_string(n), 3);
  return row + right(std::to_string(t.left_on_base), 4) + right(std::to_string(t.errors), 3);
}

// "1st", "tied for 2nd, 3 GB", "1st by 2.5".
std::string place_that_day(std::size_t team, int month, int day) {
  // The place is asked for by date, not by game, so both games of a doubleheader show the same
  // place even though the records beside it differ.
  const Team& t = team_at(team);
  const std::vector<Standing> standings = standings_after(t.league, t.division, month, day);
  const DivisionPlace place = place_in(standings, team);
  std::string text = (place.tied ? "tied for " : "") + ordinal(place.place);
  // The distance is held in half games to stay in whole numbers: 5 gives "2.5" and 6 gives "3".
  const std::string halves = std::to_string(place.halves / 2) + (place.halves % 2 != 0 ? ".5" : "");
  // The same number is a lead for a team alone in first and a deficit for the others. Teams level
  // at the top have 0 and get neither ending: "tied for 1st".
  if (place.alone_in_first && place.halves > 0) return text + " by " + halves;
  if (!place.alone_in_first && place.halves > 0) text += ", " + halves + " GB";
  return text;
}

// Each team's record after the game and its place that day; in the postseason, the series.
std::vector<std::string> standing_lines(const PlayedGame& g, GameRef ref) {
  std::vector<std::string> lines;
  if (ref.postseason) {
    // Wins are counted for the teams that are visitor and home in this game, not for whoever was
    // at home on the day, since the series changes parks.
    int visitor_wins = 0, home_wins = 0;
    const std::string_view round = series_game(ref.index).round;
    const std::span<const PlayedGame> games = postseason_games();
    // Goes up to and including this game, so the page shows the series as it stood then. Games of
    // other rounds are passed over by name.
    for (std::size_t i = 0; i <= ref.index; ++i) {
      if (series_game(i).round != round) continue;
      const bool home_won = games[i].home_runs > games[i].visitor_runs;
      // With Minnesota at home in this game, a game in Atlanta won by Atlanta has home_won true
      // and same_home false. The two differ, so the win goes to the visitors, Atlanta.
      const bool same_home = games[i].home == g.home;
      ((home_won == same_home) ? home_wins : visitor_wins) += 1;
    }
    const bool over = visitor_wins == 4 || home_wins == 4;
    const bool home_ahead = home_wins > visitor_wins;
    const std::size_t leader = home_ahead ? g.home : g.visitor;
    std::string text = code_of(leader) + "  ";
    // On level wins `leader` has fallen to the visitors by default, so the text begun with their
    // code is replaced.
    if (visitor_wins == home_wins) {
      text = "Series tied " + record_text(home_wins, visitor_wins);
    } else {
      text += std::string(over ? "won the " : "lead the ") + std::string(round) + " " +
              record_text(std::max(home_wins, visitor_wins), std::min(home_wins, visitor_wins));
    }
    lines.push_back(std::move(text));
    return lines;
  }
  for (const std::size_t team : {std::size_t{g.visitor}, std::size_t{g.home}}) {
    int wins = 0, losses = 0;
    for (const Result& r : results_of(team_at(team))) {
      // The wins and losses stored with a result are the team's record once that game was over, so
      // nothing is added up here.
      if (r.game == ref.index) {
        wins = r.wins;
        losses = r.losses;
      }
    }
    lines.push_back(code_of(team) + "  " + record_text(wins, losses) + ", " +
                    place_that_day(team, g.month, g.day));
  }
  return lines;
}

std::vector<std::string> notes(const PlayedGame& g) {
  std::vector<std::string> lines;
  // Other values of the mark give no note.
  if (g.protest == 'V' || g.protest == 'H') {
    lines.push_back("Protested by the " +
                    std::string(team_at(g.protest == 'V' ? g.visitor : g.home).name));
  }
  if (g.innings < 9) lines.push_back("Shortened: " + std::to_string(g.innings) + " innings");
  if (g.innings > 9) lines.push_back("Extra innings: " + std::to_string(g.innings));
  return lines;
}

// Weekday 0 is Sunday; the remainder keeps a number above 6 inside the table.
std::string date_text(int weekday, int month, int day) {
  return std::string(kWeekdays[static_cast<std::size_t>(weekday) % 7]) + " " +
         short_date(month, day);
}

// "Game 2 of a doubleheader, make-up of Apr 21, moved from Olympic Stadium".
std::string how_it_came(const PlayedGame& g) {
  std::vector<std::string> parts;
  if (g.game_of_day != 0)
    parts.push_back("Game " + std::to_string(g.game_of_day) + " of a doubleheader");
  if (g.month != g.scheduled_month || g.day != g.scheduled_day)
    parts.push_back("make-up of " + short_date(g.scheduled_month, g.scheduled_day));
  // The visitors' park, because in a moved game the team that was to be host plays as the visitor.
  if (!g.at_scheduled_home) parts.push_back("moved from " + std::string(team_at(g.visitor).park));
  std::string text = joined(parts, ", ");
  // Whichever part comes first starts the line, so "make-up of Apr 21" becomes "Make-up of Apr
  // 21", while after a comma it stays small. In ASCII a capital lies 32 below its small letter.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

// The keys named here are those game_key_of reads; a change to one needs the other.
constexpr std::string_view kKeyLine =
    "  Left/P Previous game  Right/N Next game  T Standings  Esc Back";
constexpr std::string_view kNarrowKeyLine = "<-/-> P/N Game  T Table  Esc Back";

std::string_view key_line(const Layout& layout) {
  return layout.columns < kWideColumns ? kNarrowKeyLine : kKeyLine;
}

}  // namespace

std::optional<GameRef> game_of(const SeasonLine& line) {
  if (line.result == nullptr) return std::nullopt;
  return GameRef{false, line.result->game};
}

// An index past the end gives the last game. The list must not be empty, as size() - 1 would then
// wrap round.
const PlayedGame& played_game(GameRef game) {
  const std::span<const PlayedGame> games = game.postseason ? postseason_games() : games_played();
  return games[std::min(game.index, games.size() - 1)];
}

// 155 gives "2:35" and 125 gives "2:05". For zero or less the empty text makes the page leave out
// the time.
std::string time_of_game(int minutes) {
  if (minutes <= 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
  return text;
}

std::vector<std::string> game_page_lines(GameRef ref, bool narrow, bool with_totals) {
  const PlayedGame& g = played_game(ref);
  const std::size_t width = narrow ? kNarrowWidth : kWideWidth;
  const Team& home = team_at(g.home);
  std::vector<std::string> lines;
  if (ref.postseason) {
    const SeriesGame series = series_game(ref.index);
    lines.push_back(std::string(series.round) + ", game " + std::to_string(series.number));
  }
  add_wrapped(lines, std::string(team_at(g.visitor).name) + " at " + std::string(home.name), width);
  std::string when = date_text(g.weekday, g.month, g.day);
  if (g.time == 'D' || g.time == 'N') when += g.time == 'D' ? " (Day)" : " (Night)";
  add_wrapped(lines, when + ", " + std::string(home.park) + ", " + std::string(home.city), width);
  if (const std::string how = how_it_came(g); !how.empty()) add_wrapped(lines, how, width);
  std::string figures;
  // An attendance of 0 means no figure: the entry is left out, unless this is the first game of a
  // doubleheader.
  if (g.attendance > 0)
    figures = "Attendance " + with_thousands(static_cast<unsigned long>(g.attendance));
  // The game log counts a doubleheader's crowd once, with its second game.
  if (g.attendance == 0 && g.game_of_day == 1) figures = "Attendance: see game 2";
  if (const std::string time = time_of_game(g.minutes); !time.empty())
    figures += (figures.empty() ? "" : "   ") + std::string("Time ") + time;
  if (!figures.empty()) lines.push_back(std::move(figures));
  lines.emplace_back();
  for (std::string& line : line_score_lines(g, width)) lines.push_back(std::move(line));
  lines.emplace_back();
  const std::span<const PlayedGame> games = ref.postseason ? postseason_games() : games_played();
  add_wrapped(lines, "W  " + pitcher_text(games, ref.index, g.winner), width);
  add_wrapped(lines, "L  " + pitcher_text(games, ref.index, g.loser), width);
  if (g.saver != kNoPitcher)
    add_wrapped(lines, "S  " + pitcher_text(games, ref.index, g.saver), width);
  const std::string visiting_starter =
      code_of(g.visitor) + " " + std::string(pitcher_name(g.visiting_starter));
  const std::string home_starter =
      code_of(g.home) + " " + std::string(pitcher_name(g.home_starter));
  // Two names with their codes may not fit in 40 columns, so each starter gets a row, the second
  // indented by the nine characters of "Starters ".
  if (narrow) {
    lines.push_back("Starters " + visiting_starter);
    lines.push_back("         " + home_starter);
  } else {
    lines.push_back("Starters: " + visiting_starter + ", " + home_starter);
  }
  lines.emplace_back();
  for (std::string& line : standing_lines(g, ref)) lines.push_back(std::move(line));
  for (std::string& line : notes(g)) lines.push_back(std::move(line));
  if (with_totals) {
    lines.emplace_back();
    lines.push_back(blanks(kCodeWidth - 1) + " AB  H 2B 3B HR BB SO LOB  E");
    lines.push_back(totals_row(code_of(g.visitor), g.visitor_totals));
    lines.push_back(totals_row(code_of(g.home), g.home_totals));
  }
  return lines;
}

std::vector<std::string> not_played_lines(const Team& team, const Game& game, bool narrow) {
  const std::size_t width = narrow ? kNarrowWidth : kWideWidth;
  const Team& other = team_at(game.opponent);
  // A scheduled game is told from `team`'s side, so who is host has to be worked out from its home
  // flag.
  const Team& home = game.home ? team : other;
  const Team& visitor = game.home ? other : team;
  std::vector<std::string> lines;
  add_wrapped(lines, std::string(visitor.name) + " at " + std::string(home.name), width);
  add_wrapped(lines,
              date_text(game.weekday, game.month, game.day) + ", " + std::string(home.park) + ", " +
                  std::string(home.city),
              width);
  lines.emplace_back();
  add_wrapped(lines, "Not played: the game was called off and never made up.", width);
  return lines;
}

Page game_screen(const Team& team, const Layout& layout, GameRef game) {
  const bool narrow = layout.columns < kWideColumns;
  std::vector<std::string> body = game_page_lines(game, narrow);
  // The page is built again without the totals rather than cut, so that the heading row and both
  // teams' rows go together.
  if (body.size() > body_rows_of(layout)) body = game_page_lines(game, narrow, false);
  std::string subtitle;
  if (game.postseason) {
    subtitle = std::string(series_game(game.index).round);
  } else {
    const std::span<const Result> results = results_of(team);
    // The game's number is its position among the team's own results, counted from 1, not its
    // index among all the games played. Without a match the subtitle stays empty.
    for (std::size_t i = 0; i < results.size(); ++i) {
      if (results[i].game == game.index)
        subtitle = "Game " + std::to_string(i + 1) + " of " + std::to_string(results.size());
    }
  }
  return framed_screen(team, layout, kSchedule, subtitle, body, key_line(layout));
}

Page not_played_screen(const Team& team, const Layout& layout, const Game& game) {
  return framed_screen(team, layout, kSchedule, "Not played",
                       not_played_lines(team, game, layout.columns < kWideColumns),
                       key_line(layout));
}

}  // namespace gd::teams
