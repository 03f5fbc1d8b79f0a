/*
 * Lays out a team's season as text screens and draws a screen into video memory. season_lines
 * joins the scheduled games with their results in order of date; the Schedule constructor puts the
 * notice, these lines and the summary into one flat list and cuts it into pages. From there a
 * place is the index of a screen's top line: top_after moves it, and screen_at or standings_screen
 * makes a Page of it for draw_page. The texts have a wide and a narrow form, chosen by the
 * layout's columns. plain_text_of writes the wide texts without any paging.
 */
#include "teams/pages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace gd::teams {

using namespace pc::key_codes;

namespace {

// The screen's layout on 80 columns: the header in the menu's manner (text from column 10,
// right edges at column 71), the body from column 1. On 40 columns everything starts in
// column 1 and ends by column 40.
//
//   row 1       Baltimore Orioles                                      1991 Schedule
//   row 2       American League East                                     Page 1 of 11
//   row 3
//   row 4..R-2  the body: month headings and season lines, then the season summary; on the
//               first page Retrosheet's notice and a blank row come first
//   row R-1
//   row R       the key line (R: the terminal's rows)
//
// A season line on 80 columns (columns counted from 1, the line indented by 2):
//
//   3-12   the date: weekday, month, day            "Mon Apr  8"
//   15-16  vs (at home) or at (away)
//   19-39  the opponent
//   41-45  Day or Night
//   48-    the outcome, one of
//          48-59 the result ("W 9-1", "L 2-3 (10)"), 61-66 the record after it, right-aligned
//          ("0-1"), and from 69 the doubleheader game ("(1)", "(2)") and "make-up" (played on
//          another date than scheduled) or "moved" (played on its date at the other park);
//          or, for a scheduled game not played on its date at its park, a note: "Postponed to
//          Jul 5 (1)", with ", at home" or ", away" when the park changed too; "Moved, played
//          at home" or "Moved, played away"; "Not played".
//
// On 40 columns: 1-9 the date ("Mon   4/8"), 11-12 vs or at, 14-16 the opponent's
// abbreviation, 18 D or N, from 20 the result and the record, which ends at 38, and at 40 the
// doubleheader game (1, 2) or '*' for a make-up or a moved game; or the note: "Ppd to 7/5
// (1)", with " home" or " away" when the park changed too, "Moved, at home", "Moved, away",
// "Not played".
struct Margins {
  // The indents count blanks and the right edges are columns counted from 1, so an indent of 9
  // starts the text in column 10.
  std::size_t header_indent;
  std::size_t heading_indent;
  std::size_t game_indent;
  std::size_t header_right_edge;
  std::size_t right_edge;
};
constexpr Margins kWideMargins{9, 0, 2, 71, 80};
constexpr Margins kNarrowMargins{0, 0, 0, 40, 40};
// Counted from 1 as in the layout above; the index into a page's rows is one less.
constexpr std::size_t kFirstBodyRow = 4;
constexpr std::size_t kOpponentWidth = 21;       // "Philadelphia Phillies"
constexpr std::size_t kTimeWidth = 5;            // "Night"
constexpr std::size_t kResultWidth = 12;         // "W 10-11 (10)"
constexpr std::size_t kRecordWidth = 6;          // "57-105"
constexpr std::size_t kNarrowDateWidth = 5;      // "10/31"
// The result, a blank and the record at their widest: 12 + 1 + 6.
constexpr std::size_t kNarrowOutcomeWidth = 19;  // "L 10-11 (10) 57-105"
constexpr std::size_t kSummaryLabelWidth = 12;   // "Postseason" and two blanks
constexpr std::size_t kNarrowSummaryLabelWidth = 11;
// A month starts below another only with its heading and at least one game, after a blank.
constexpr std::size_t kRowsToStartAMonth = 3;
// The rows a standings screen takes above its lines: the header, the date row and a blank.
constexpr std::size_t kStandingsTitleRows = 2;

constexpr std::string_view kKeyLine =
    "  PgDn Next  PgUp Back  Home First  End Last  S Season  T Standings  Esc Exit";
constexpr std::string_view kNarrowKeyLine = "PgDn/Up Home/End S Season T Table Esc";
constexpr std::string_view kStandingsKeyLine =
    "  PgDn Next  PgUp Back  Home First  End Last  S Season  T Schedule  Esc Exit";
constexpr std::string_view kNarrowStandingsKeyLine = "PgDn/Up Home/End S Season T Games Esc";
constexpr std::string_view kSchedule = "1991 Schedule";
constexpr std::string_view kStandings = "1991 Standings";
constexpr std::string_view kSeasonHeading = "1991 Season";

// Weekday 0 is Sunday.
constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// The usual short names of the teams, in the team table's order, for 40 columns.
constexpr std::array<std::string_view, 26> kAbbreviations = {
    "BAL", "BOS", "CLE", "DET", "MIL", "NYY", "TOR", "CAL", "CWS", "KC",  "MIN", "OAK", "SEA",
    "TEX", "CHC", "MON", "NYM", "PHI", "PIT", "STL", "ATL", "CIN", "HOU", "LA",  "SD",  "SF"};

bool is_narrow(const Layout& layout) { return layout.columns < kWideColumns; }
const Margins& margins_of(const Layout& layout) {
  return is_narrow(layout) ? kNarrowMargins : kWideMargins;
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string indented(std::size_t indent, std::string_view text) {
  return blanks(indent) + std::string(text);
}

// The larger of the two sizes is taken because resize would cut a text longer than `width`; such a
// text stays whole and pushes what follows to the right.
std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// A text wider than `width` gets no blanks and stays whole; the test keeps the unsigned difference
// from wrapping.
std::string right_aligned(const std::string& text, std::size_t width) {
  return blanks(width > text.size() ? width - text.size() : 0) + text;
}

std::string without_trailing_blanks(std::string text) {
  // For a text of blanks alone the search gives npos, and npos + 1 is 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// `left` and `right` on one header row, `right` ending at the header's right edge.
std::string left_and_right(const Margins& margins, std::string_view left, std::string_view right) {
  std::string row = indented(margins.header_indent, left);
  // The number of columns before `right`. With the edge at 71, the 13 characters of "1991
  // Schedule" start after 58 columns and fill 59 to 71. If `left` reaches that far, one blank
  // parts the two and `right` runs past the edge.
  const std::size_t right_start = margins.header_right_edge - right.size();
  row += blanks(right_start > row.size() ? right_start - row.size() : 1);
  row += right;
  return row;
}

std::string continued_heading(std::string_view section) {
  return std::string(section) + " (continued)";
}

// Cuts the notice at its own line breaks. An empty line inside it is kept, while a line break at
// its very end adds no further line.
std::vector<std::string> notice_lines() {
  std::vector<std::string> lines;
  std::string_view rest = kRetrosheetNotice;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return lines;
}

// The words of `text`, unchanged, in lines of at most `width`; a sentence still ends with two
// blanks where it ends inside a line.
std::vector<std::string> wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::string_view rest = text;
  while (!rest.empty()) {
    // Skips the whole run of blanks and line breaks before a word, so the text's own line breaks
    // have no effect here and the gaps are set anew below.
    const std::size_t start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::string_view word = rest.substr(0, rest.find_first_of(" \n"));
    rest.remove_prefix(word.size());
    const std::size_t gap = line.empty() ? 0 : line.ends_with('.') ? 2 : 1;
    // The gap counts towards the width, since it would stand before the word. A word longer than
    // `width` is not cut: it gets a line to itself, and the test for an empty line keeps a blank
    // line from appearing before it.
    if (!line.empty() && line.size() + gap + word.size() > width) {
      lines.push_back(std::move(line));
      // A string that was moved from may hold anything, so it is emptied before the next word goes
      // in.
      line.clear();
    } else {
      line += blanks(gap);
    }
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string short_date(int month, int day) {
  return std::string(month_name(month).substr(0, 3)) + " " + std::to_string(day);
}

std::string numeric_date(int month, int day) {
  return std::to_string(month) + "/" + std::to_string(day);
}

// Puts the commas in from the right, so the places still to come on the left do not shift: 1234567
// becomes 1234,567 and then 1,234,567.
std::string with_thousands(unsigned long number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The tens digit is looked at first because 11, 12 and 13 take "th" in spite of their last digit;
// 21 and 22 go by the last digit and give "21st" and "22nd".
std::string ordinal(int number) {
  const int tens = number % 100 / 10, ones = number % 10;
  const char* suffix = tens == 1   ? "th"
                       : ones == 1 ? "st"
                       : ones == 2 ? "nd"
                       : ones == 3 ? "rd"
                                   : "th";
  return std::to_string(number) + suffix;
}

// "7 games", "1 game", "6.5 games".
std::string games_text(int halves) {
  // Half games keep the arithmetic in whole numbers: 13 halves are 6 with a remainder, "6.5", and
  // 2 halves are the one case that takes the singular.
  std::string count = std::to_string(halves / 2) + (halves % 2 != 0 ? ".5" : "");
  return count + (halves == 2 ? " game" : " games");
}

// Finds the team by its address or, for a copy of the entry, by an equal `program`. The table's
// size means not found; it is no valid index, so it must not be used to look up a team.
std::size_t index_of(const Team& team) {
  const std::span<const Team> all = teams();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (&all[i] == &team || all[i].program == team.program) return i;
  }
  return all.size();
}

std::string record_text(int wins, int losses) {
  return std::to_string(wins) + "-" + std::to_string(losses);
}

// Another character than N or D gives an empty text, which wide_spine pads so that the outcome
// still starts in its column.
std::string_view time_text(char time) { return time == 'N' ? "Night" : time == 'D' ? "Day" : ""; }

// The scheduled part of a line, from its parts.
std::string wide_spine(int weekday, int month, int day, bool home, std::size_t opponent,
                       std::string_view time) {
  // The remainder keeps the index within the seven names.
  std::string line(kWeekdays[static_cast<std::size_t>(weekday) % 7]);
  line += ' ';
  line += month_name(month).substr(0, 3);
  // A day takes three columns with its blanks, "  8" or " 15", so that what follows lines up. The
  // spine comes to 43 characters and, indented by 2, ends in column 45.
  line += day < 10 ? "  " : " ";
  line += std::to_string(day);
  line += home ? "  vs  " : "  at  ";
  line += padded(std::string(teams()[opponent].name), kOpponentWidth);
  line += ' ';
  line += padded(std::string(time), kTimeWidth);
  return line;
}

// The narrow form of the same parts, 18 characters wide: 3 for the weekday, a blank, 5 for the
// date, 4 for vs or at, 3 for the opponent, a blank and the time's letter.
std::string narrow_spine(int weekday, int month, int day, bool home, std::size_t opponent,
                         char time) {
  std::string line(kWeekdays[static_cast<std::size_t>(weekday) % 7]);
  line += ' ';
  line += right_aligned(numeric_date(month, day), kNarrowDateWidth);
  line += home ? " vs " : " at ";
  line += padded(std::string(kAbbreviations.at(opponent)), 3);
  line += ' ';
  // A time that is neither D nor N leaves a blank, so the outcome keeps its column.
  line += time == 'D' || time == 'N' ? time : ' ';
  return line;
}

// The doubleheader game and the mark of a game not played as scheduled.
std::string wide_marks(const Result& result) {
  std::string marks;
  if (result.game_of_day != 0) marks = "(" + std::to_string(result.game_of_day) + ")";
  if (!result.as_scheduled()) {
    if (!marks.empty()) marks += ' ';
    const bool same_date =
        result.month == result.scheduled_month && result.day == result.scheduled_day;
    marks += same_date ? "moved" : "make-up";
  }
  return marks;
}

char narrow_mark(const Result& result) {
  // There is one column for the mark, so the star wins over the game's number: a make-up played as
  // the second game shows '*' and not 2.
  if (!result.as_scheduled()) return '*';
  return result.game_of_day != 0 ? static_cast<char>('0' + result.game_of_day) : ' ';
}

// What became of a scheduled game that was not played on its date at its park.
std::string note_text(const Game& game, const Result* result, bool narrow) {
  if (result == nullptr) return "Not played";
  const bool same_date = result->month == game.month && result->day == game.day;
  const bool park_changed = result->home != game.home;
  // With the date unchanged, the park is what is left to tell, and the note says where the game
  // was played.
  if (same_date) {
    if (narrow) return result->home ? "Moved, at home" : "Moved, away";
    return result->home ? "Moved, played at home" : "Moved, played away";
  }
  // Month times 100 plus day puts the dates of one year in order as plain numbers: Jul 5 is 705
  // and Aug 13 is 813, so a game set for Aug 13 and played on Jul 5 was moved up.
  const bool earlier = result->month * 100 + result->day < game.month * 100 + game.day;
  std::string note =
      narrow ? (earlier ? "Moved to " : "Ppd to ") : (earlier ? "Moved up to " : "Postponed to ");
  note +=
      narrow ? numeric_date(result->month, result->day) : short_date(result->month, result->day);
  if (result->game_of_day != 0) note += " (" + std::to_string(result->game_of_day) + ")";
  if (park_changed) {
    if (narrow)
      note += result->home ? " home" : " away";
    else
      note += result->home ? ", at home" : ", away";
  }
  return note;
}

// The sort key of a season line. Each date has four values: 0 for the note of a game not played as
// scheduled, which stands first, 1 for a single game, and 2 and 3 for the games of a doubleheader.
// The second game on Jul 5 gives 705 * 4 + 3 = 2823, just below the 2824 where Jul 6 starts, so
// game_of_day has to stay at 2 or less.
int line_order(const SeasonLine& line) {
  if (line.kind == SeasonLine::Kind::not_as_scheduled) {
    return (line.scheduled->month * 100 + line.scheduled->day) * 4;
  }
  const Result& r = *line.result;
  return (r.month * 100 + r.day) * 4 + 1 + r.game_of_day;
}

// The date a line stands under: the day it was played for an extra line, otherwise the scheduled
// day. Like line_order it leaves the result of a note line alone, as that may be null.
Date date_of(const SeasonLine& line) {
  if (line.kind == SeasonLine::Kind::extra) return {line.result->month, line.result->day};
  return {line.scheduled->month, line.scheduled->day};
}

// The months' lines: the season lines cut where the month changes.
std::vector<std::span<const SeasonLine>> months_of(std::span<const SeasonLine> lines) {
  std::vector<std::span<const SeasonLine>> months;
  std::size_t first = 0;
  // Runs one step past the last line to close the last month. The size is tested first, so no line
  // beyond the end is read, and with no lines at all the loop does not start.
  for (std::size_t i = 1; i <= lines.size(); ++i) {
    if (i == lines.size() || date_of(lines[i]).month != date_of(lines[first]).month) {
      months.push_back(lines.subspan(first, i - first));
      first = i;
    }
  }
  return months;
}

// Gives the team's final place in its division as text. The place is worked out from the winning
// percentages rather than from the position in the list, so that level teams share it.
std::string place_text(const Team& team) {
  const Date last = last_game_date();
  const std::vector<Standing> standings =
      standings_after(team.league, team.division, last.month, last.day);
  const std::size_t self = index_of(team);
  const std::string division = short_division(team);
  const auto pct_equal = [](const Standing& a, const Standing& b) {
    // Compares wins / games by cross-multiplying, which avoids rounding: 81-81 and 80-80 are equal
    // because 81 * 160 and 80 * 162 are both 12960.
    return a.wins * (b.wins + b.losses) == b.wins * (a.wins + a.losses);
  };
  for (std::size_t i = 0; i < standings.size(); ++i) {
    if (standings[i].team != self) continue;
    const Standing& s = standings[i];
    // Counts the teams with a better percentage. Two level teams behind one leader both get 1 here
    // and so read "tied for 2nd".
    std::size_t place = 0;
    bool tied = false;
    for (const Standing& other : standings) {
      if (other.team == s.team) continue;
      if (pct_equal(other, s))
        tied = true;
      else if (other.wins * (s.wins + s.losses) > s.wins * (other.wins + other.losses))
        ++place;
    }
    if (place == 0 && !tied) {
      // The winner's lead is how far the second entry is behind, which relies on standings_after
      // giving the best team first.
      const int ahead = standings.size() > 1 ? standings[1].games_behind_halves : 0;
      return "won the " + division + " by " + games_text(ahead);
    }
    return std::string(tied ? "tied for " : "") + ordinal(static_cast<int>(place + 1)) +
           " in the " + division + ", " + games_text(s.games_behind_halves) + " behind";
  }
  // A team missing from its standings gets an empty text, and add_item then writes no line for it.
  return "";
}

// The team must have played in the series, as a team that is not the winner is taken for the
// loser. The series counts its games from the winner's side, so the loser's are swapped: a 4-1
// series reads "won 4-1 against the" for one team and "lost 1-4 to the" for the other.
std::string series_text(const Team& team, const Series& series) {
  const std::size_t self = index_of(team);
  const bool won = series.winner == self;
  const Team& other = teams()[won ? series.loser : series.winner];
  return std::string(series.round) + ": " + (won ? "won " : "lost ") +
         (won ? record_text(series.wins, series.losses) : record_text(series.losses, series.wins)) +
         (won ? " against the " : " to the ") + std::string(other.name);
}

// "Label       text" with the text wrapped under itself.
void add_item(std::vector<std::string>& lines, std::string_view label, std::string_view text,
              std::size_t label_width, std::size_t width) {
  // `width` must be larger than `label_width`, since the difference is unsigned. An empty text
  // gives no parts and so no line, not even its label; an empty label leaves its column blank,
  // which lets an item go on under the one before.
  const std::vector<std::string> parts = wrapped(text, width - label_width);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    lines.push_back((i == 0 ? padded(std::string(label), label_width) : blanks(label_width)) +
                    parts[i]);
  }
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// One side of a standings row: 40 characters, the team marked.
std::string standing_cells(const Standing& s, std::size_t self) {
  // The widths add up to 1 + 21 + 3 + 4 + 6 + 5 = 40, so two sides fill the 80 columns. The column
  // names in division_rows follow the same widths, and a change here has to be made there too.
  std::string cells(s.team == self ? ">" : " ");
  cells += padded(std::string(teams()[s.team].name), kOpponentWidth);
  cells += right_aligned(std::to_string(s.wins), 3);
  cells += right_aligned(std::to_string(s.losses), 4);
  cells += right_aligned(winning_percentage(s.wins, s.losses), 6);
  const int halves = s.games_behind_halves;
  // The leader, and a team level with it, shows "-" in place of 0.
  cells += right_aligned(
      halves == 0 ? "-" : std::to_string(halves / 2) + (halves % 2 != 0 ? ".5" : ""), 5);
  return cells;
}

// A division's rows: its heading with the column names, then its teams.
std::vector<std::string> division_rows(std::string_view league, std::string_view division,
                                       int month, int day, std::size_t self) {
  std::vector<std::string> rows;
  rows.push_back(" " +
                 padded(std::string(league) + " League " + std::string(division), kOpponentWidth) +
                 "  W   L   Pct   GB");
  for (const Standing& s : standings_after(league, division, month, day))
    rows.push_back(standing_cells(s, self));
  return rows;
}

}  // namespace

// The columns become one of the two widths the pages are made for: a terminal between them gets
// the narrow page, and a wider one gets no more than the wide page. The rows follow the terminal
// within their limits.
Layout layout_for(pc::Geometry terminal) {
  return Layout{terminal.columns >= kWideColumns ? kWideColumns : kNarrowColumns,
                std::clamp(terminal.rows, kFewestRows, kMostRows)};
}

std::string league_and_division(const Team& team) {
  return std::string(team.league) + " League " + std::string(team.division);
}

std::string short_division(const Team& team) {
  // A league other than "American" counts as the National.
  return std::string(team.league == "American" ? "AL " : "NL ") + std::string(team.division);
}

std::string_view month_name(int month) {
  // The "?" keeps a month out of range from indexing past the table; callers may still take its
  // first three characters, as substr stops at the end.
  if (month < 1 || month > 12) return "?";
  return kMonths[static_cast<std::size_t>(month - 1)];
}

std::string game_line(const Game& game) {
  return wide_spine(game.weekday, game.month, game.day, game.home, game.opponent,
                    game.night ? "Night" : "Day");
}

std::string narrow_game_line(const Game& game) {
  return narrow_spine(game.weekday, game.month, game.day, game.home, game.opponent,
                      game.night ? 'N' : 'D');
}

std::string result_text(const Result& result) {
  std::string text = result.won() ? "W " : "L ";
  text += record_text(result.runs, result.opponent_runs);
  // The innings appear when they differ from nine, so a shortened game is marked as well as a long
  // one.
  if (result.innings != 9) text += " (" + std::to_string(result.innings) + ")";
  return text;
}

// Builds the season's lines, which point at the games and results instead of copying them. A game
// played as scheduled gives one line. A game played otherwise gives two, a note at its scheduled
// date and an extra line where it was played: one moved from Jul 4 to Jul 5 has a note under Jul 4
// and its result under Jul 5. A game with no result leaves just the note.
std::vector<SeasonLine> season_lines(const Team& team) {
  std::vector<SeasonLine> lines;
  for (const Game& game : games_of(team)) {
    const Result* result = result_of(team, game);
    if (result != nullptr && result->as_scheduled()) {
      lines.push_back({SeasonLine::Kind::played, &game, result});
    } else {
      lines.push_back({SeasonLine::Kind::not_as_scheduled, &game, result});
      if (result != nullptr) lines.push_back({SeasonLine::Kind::extra, &game, result});
    }
  }
  // A stable sort, so lines with equal keys, such as two notes on one date, stay in the order of
  // the schedule.
  std::stable_sort(lines.begin(), lines.end(), [](const SeasonLine& a, const SeasonLine& b) {
    return line_order(a) < line_order(b);
  });
  return lines;
}

std::string season_line_text(const SeasonLine& line, bool narrow) {
  std::string text;
  // An extra line takes its date, park and opponent from the result, since the scheduled ones are
  // already on the note's line.
  if (line.kind == SeasonLine::Kind::extra) {
    const Result& r = *line.result;
    text = narrow ? narrow_spine(r.weekday, r.month, r.day, r.home, r.opponent, r.time)
                  : wide_spine(r.weekday, r.month, r.day, r.home, r.opponent, time_text(r.time));
  } else {
    text = narrow ? narrow_game_line(*line.scheduled) : game_line(*line.scheduled);
  }
  text += narrow ? " " : "  ";
  // Returns before the result is read, as a game that was not played has none. The lines that go
  // on from here, played and extra, come from season_lines with a result.
  if (line.kind == SeasonLine::Kind::not_as_scheduled) {
    return text + note_text(*line.scheduled, line.result, narrow);
  }
  const Result& r = *line.result;
  if (narrow) {
    // The result and the record share 19 columns, at least a blank between them.
    const std::string result = result_text(r), record = record_text(r.wins, r.losses);
    // The blanks push the record to the right end of the 19 columns: "W 9-1" and "0-1" take 5 and
    // 3, which leaves 11 between them.
    text += result +
            blanks(std::max<std::size_t>(1, kNarrowOutcomeWidth - result.size() - record.size())) +
            record;
    text += ' ';
    text += narrow_mark(r);
  } else {
    text += padded(result_text(r), kResultWidth);
    text += ' ' + right_aligned(record_text(r.wins, r.losses), kRecordWidth);
    const std::string marks = wide_marks(r);
    if (!marks.empty()) text += "  " + marks;
  }
  // A missing mark leaves blanks at the end of the line; they go, so the plain text has none
  // either.
  return without_trailing_blanks(std::move(text));
}

// Writes the season's items as label and text, wrapped to `width`, then an empty line and the
// short notice. Repeated items, such as the awards of several persons, carry the label on the
// first alone.
std::vector<std::string> season_summary(const Team& team, std::size_t width) {
  const TeamSeason& season = season_of(team);
  // A width of exactly the narrow columns takes the narrow labels, and that is what the Schedule
  // passes on 40 columns.
  const std::size_t label = width > kNarrowColumns ? kSummaryLabelWidth : kNarrowSummaryLabelWidth;
  std::vector<std::string> lines;
  const auto item = [&](std::string_view name, std::string_view text) {
    add_item(lines, name, text, label, width);
  };
  item("Record", record_text(season.wins, season.losses) + ", " +
                     winning_percentage(season.wins, season.losses));
  item("Place", place_text(team));
  item("Runs", std::to_string(season.runs) + " scored, " + std::to_string(season.runs_allowed) +
                   " allowed");
  item("Home park", std::string(season.park) + ", " + std::string(season.city));
  int home_games = 0;
  // Counts the games by where they were played, so one moved to the other park counts there.
  for (const Result& r : results_of(team)) home_games += r.home ? 1 : 0;
  item("Attendance",
       with_thousands(season.attendance) + " in " + std::to_string(home_games) + " home games");
  std::vector<std::string> parts;
  for (const ManagerStint& m : season.managers)
    parts.push_back(std::string(m.name) + " " + record_text(m.wins, m.losses));
  item(parts.size() == 1 ? "Manager" : "Managers", joined(parts, ", "));
  parts.assign(season.all_stars.begin(), season.all_stars.end());
  item("All-Stars", parts.empty() ? "none" : joined(parts, ", "));
  // Each person once, in the order of their first award.
  bool first_award = true;
  for (std::size_t a = 0; a < season.awards.size(); ++a) {
    const std::string_view person = season.awards[a].person;
    const auto earlier = season.awards.begin() + static_cast<std::ptrdiff_t>(a);
    // Passes over a person who has already come up, since that first entry gathered the later
    // awards too. With awards to A, B and A again, A's item lists two, B's one, and the third
    // entry adds nothing.
    if (std::find_if(season.awards.begin(), earlier,
                     [&](const Award& w) { return w.person == person; }) != earlier)
      continue;
    parts.clear();
    // Starting at this entry is enough, as the person has no earlier one.
    for (const Award& award : season.awards.subspan(a)) {
      if (award.person == person) parts.emplace_back(award.award);
    }
    item(first_award ? "Awards" : "", std::string(person) + ": " + joined(parts, ", "));
    first_award = false;
  }
  // The flag is still set when no item was written, and the label then gets "none"; the postseason
  // below works the same way.
  if (first_award) item("Awards", "none");
  bool first_series = true;
  for (const Series& series : postseason()) {
    const std::size_t self = index_of(team);
    if (series.winner != self && series.loser != self) continue;
    item(first_series ? "Postseason" : "", series_text(team, series));
    first_series = false;
  }
  if (first_series) item("Postseason", "none");
  lines.emplace_back();
  // One line where it fits; else cut after the name, so that the licence's name stays whole.
  const std::string_view notice = kDatabankShortNotice;
  const std::size_t cut = notice.find(", ");
  if (notice.size() <= width || cut == std::string_view::npos) {
    lines.emplace_back(notice);
  } else {
    // The first part keeps the comma and the second starts after the blank. A notice without a
    // comma and blank stays whole even where it is too wide.
    lines.emplace_back(notice.substr(0, cut + 1));
    lines.emplace_back(notice.substr(cut + 2));
  }
  return lines;
}

std::vector<std::string> standings_lines(const Team& team, int month, int day, bool narrow) {
  const std::size_t self = index_of(team);
  const bool american = team.league == "American";
  std::vector<std::string> lines;
  // On 40 columns the four divisions stand one below another, the team's own league first. On 80
  // the American League is on the left and the National on the right, whichever the team's league.
  if (narrow) {
    for (const std::string_view league :
         american ? std::array<std::string_view, 2>{"American", "National"}
                  : std::array<std::string_view, 2>{"National", "American"}) {
      for (const std::string_view division : {"East", "West"}) {
        if (!lines.empty()) lines.emplace_back();
        for (std::string& row : division_rows(league, division, month, day, self))
          lines.push_back(std::move(row));
      }
    }
    return lines;
  }
  for (const std::string_view division : {"East", "West"}) {
    if (!lines.empty()) lines.emplace_back();
    const std::vector<std::string> left = division_rows("American", division, month, day, self);
    const std::vector<std::string> right = division_rows("National", division, month, day, self);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
      std::string row = i < left.size() ? left[i] : "";
      // Fills the left side up to 40 columns, so the right one starts in column 41 even where the
      // left division has run out of rows.
      if (i < right.size()) row = padded(std::move(row), kNarrowColumns) + right[i];
      lines.push_back(without_trailing_blanks(std::move(row)));
    }
  }
  return lines;
}

// Builds the flat list of lines and then the tops of the pages. The list keeps an order the other
// methods count on: the notice, the months with their games, then the season summary to the end.
// The section names are views of constants, so they stay valid after the constructor's own data is
// gone.
Schedule::Schedule(const Team& team, Layout layout) : team_(&team), layout_(layout) {
  // The paging needs room for a heading and at least one line under it.
  layout_.rows = std::max(layout_.rows, kFewestRows);
  const Margins& margins = margins_of(layout_);
  const bool narrow = is_narrow(layout_);
  // The wide page keeps the notice's own line breaks; the narrow one wraps it anew to 40 columns.
  for (std::string& text :
       narrow ? wrapped(kRetrosheetNotice, margins.right_edge) : notice_lines()) {
    lines_.push_back({Kind::notice, std::move(text), {}});
  }
  const std::vector<SeasonLine> season = season_lines(team);
  for (const std::span<const SeasonLine> month : months_of(season)) {
    const std::string_view name = month_name(date_of(month.front()).month);
    lines_.push_back({Kind::blank, "", name});
    lines_.push_back({Kind::heading, indented(margins.heading_indent, name), name});
    for (const SeasonLine& line : month) {
      // `line` lies inside `season`, because the months are spans of it, so the difference of the
      // addresses is its index there. last_date_at and same_place_in use the date and this index.
      lines_.push_back({Kind::game, indented(margins.game_indent, season_line_text(line, narrow)),
                        name, static_cast<std::size_t>(&line - season.data()), date_of(line)});
    }
  }
  lines_.push_back({Kind::blank, "", kSeasonHeading});
  lines_.push_back(
      {Kind::season_heading, indented(margins.heading_indent, kSeasonHeading), kSeasonHeading});
  // The index of the heading just added, so this has to follow the push above.
  season_top_ = lines_.size() - 1;
  // On 80 columns the last column stays free, as on the schedule's lines.
  for (std::string& text :
       season_summary(team, margins.right_edge - margins.game_indent - (narrow ? 0 : 1))) {
    // The empty line before the short notice becomes a blank, so the paging treats it like the
    // blanks between months.
    const bool blank = text.empty();
    lines_.push_back({blank ? Kind::blank : Kind::season,
                      blank ? text : indented(margins.game_indent, text), kSeasonHeading});
  }
  // Cuts the list into pages: a page starts at a line that is not blank and ends where a screen
  // from there ends. lines_on_screen gives at least top + 1, so the loop moves on and comes to an
  // end.
  for (std::size_t top = 0; top < lines_.size();) {
    if (lines_[top].kind == Kind::blank) {
      ++top;
      continue;
    }
    page_tops_.push_back(top);
    top = lines_on_screen(top);
  }
  // There must be one top even with no lines, as top_after reads the last one.
  if (page_tops_.empty()) page_tops_.push_back(0);
}

// The end (one past the last) of the lines a screen from `top` shows. A line at the top under
// a heading gets that heading above it, which takes a row. The season summary starts a page.
std::size_t Schedule::lines_on_screen(std::size_t top) const {
  std::size_t room = body_rows();
  if (top < lines_.size() && (lines_[top].kind == Kind::game || lines_[top].kind == Kind::season))
    --room;
  std::size_t end = top;
  for (; end < lines_.size() && room > 0; ++end, --room) {
    // The heading may stand at the top of a screen; further down it ends the screen and so starts
    // a page of its own.
    if (end > top && lines_[end].kind == Kind::season_heading) break;
    // Ends the screen at a blank that would leave a month's heading without a game, or that comes
    // just before the season summary. With 3 rows left the blank, the heading and one game still
    // fit.
    if (lines_[end].kind == Kind::blank &&
        (room < kRowsToStartAMonth ||
         (end + 1 < lines_.size() && lines_[end + 1].kind == Kind::season_heading)))
      break;
  }
  // The fewest rows leave room for a heading and a line, so every screen shows a line.
  return std::max(end, top + 1);
}

std::size_t Schedule::page_holding(std::size_t top) const {
  const auto after = std::upper_bound(page_tops_.begin(), page_tops_.end(), top);
  return after == page_tops_.begin() ? 0 : static_cast<std::size_t>(after - page_tops_.begin() - 1);
}

// Makes the screen whose body starts at line `top`, which need not be the top of a page. Rows that
// get no text stay empty.
Page Schedule::screen_at(std::size_t top) const {
  const Margins& margins = margins_of(layout_);
  Page page{layout_, std::vector<std::string>(static_cast<std::size_t>(layout_.rows))};
  page.rows[0] = left_and_right(margins, team_->name, kSchedule);
  page.rows[1] = left_and_right(
      margins, league_and_division(*team_),
      "Page " + std::to_string(page_holding(top) + 1) + " of " + std::to_string(page_count()));
  page.rows.back() = std::string(is_narrow(layout_) ? kNarrowKeyLine : kKeyLine);
  // A blank would waste the first body row, so the screen starts on the line after it. Past the
  // end of the list just the header and the key line remain.
  if (top < lines_.size() && lines_[top].kind == Kind::blank) ++top;
  if (top >= lines_.size()) return page;
  std::size_t row = kFirstBodyRow - 1;
  if (lines_[top].kind == Kind::game || lines_[top].kind == Kind::season) {
    // Takes the row that lines_on_screen held back for it, so the lines below still end above the
    // key line.
    page.rows[row++] = indented(margins.heading_indent, continued_heading(lines_[top].section));
  }
  const std::size_t end = lines_on_screen(top);
  for (std::size_t line = top; line < end; ++line) page.rows[row++] = lines_[line].text;
  return page;
}

// Gives the top line of the screen after `key`. The page keys move between the tops of pages, the
// line keys by single lines, and a key without a move here leaves the place as it was.
std::size_t Schedule::top_after(PageKey key, std::size_t top) const {
  const std::size_t last = page_tops_.back();
  // The last page's top is the lowest place a screen starts from; a place beyond it is brought
  // back first.
  top = std::min(top, last);
  const std::size_t page = page_holding(top);
  // Steps over a blank in the direction of the move. Otherwise a press could seem to do nothing,
  // since screen_at passes over a blank at the top.
  const auto skip_blank = [&](std::size_t line, bool forward) {
    if (line >= lines_.size() || lines_[line].kind != Kind::blank) return line;
    return forward ? line + 1 : line == 0 ? 0 : line - 1;
  };
  switch (key) {
    case PageKey::next:
    case PageKey::first:
    case PageKey::last: return page_tops_[page_after(key, page, page_count())];
    case PageKey::previous:
      // From a screen between two pages, back to the top of the page it counts as first.
      if (top != page_tops_[page]) return page_tops_[page];
      return page_tops_[page_after(key, page, page_count())];
    case PageKey::line_forward:
      return top == last ? top : std::min(skip_blank(top + 1, true), last);
    case PageKey::line_back: return top == 0 ? top : skip_blank(top - 1, false);
    // The summary's heading starts a page, so this is the top of one.
    case PageKey::season: return season_top_;
    case PageKey::standings:
    case PageKey::none:
    case PageKey::quit: return top;
  }
  return top;
}

// Finds the page of `other` that holds what this schedule shows at `top`, for instance in another
// layout. Games are matched by their index in the season, so both schedules must be of the same
// team. Line numbers would not do, as the notice takes a different number of lines in each width.
std::size_t Schedule::same_place_in(const Schedule& other, std::size_t top) const {
  for (std::size_t line = top; line < lines_.size(); ++line) {
    // Coming to the summary before any game means that the screen is in the summary, so its first
    // page in `other` is the answer.
    if (lines_[line].kind == Kind::season_heading || lines_[line].kind == Kind::season) {
      return other.page_tops_[other.page_holding(other.season_top_)];
    }
    if (lines_[line].kind != Kind::game) continue;
    for (std::size_t at = 0; at < other.lines_.size(); ++at) {
      if (other.lines_[at].kind == Kind::game && other.lines_[at].item == lines_[line].item) {
        return other.page_tops_[other.page_holding(at)];
      }
    }
    // Just the first game at or after `top` is looked for; without a match the result is the first
    // line.
    break;
  }
  return 0;
}

// Gives the date whose standings belong to the screen from `top`, by the same steps as screen_at
// so that it goes with what is shown there.
std::optional<Date> Schedule::last_date_at(std::size_t top) const {
  top = std::min(top, lines_.size());
  if (top < lines_.size() && lines_[top].kind == Kind::blank) ++top;
  const std::size_t end = top < lines_.size() ? lines_on_screen(top) : lines_.size();
  // A screen that shows the summary, or lies within it, stands for the whole season.
  if (end > season_top_ || top >= season_top_) return last_game_date();
  // Looks upwards from the screen's end for the nearest game, above the screen too if it shows
  // none. With no game before that point, as under the notice, there is no date and the standings
  // are those before the season.
  for (std::size_t line = end; line > 0; --line) {
    if (lines_[line - 1].kind == Kind::game) return lines_[line - 1].date;
  }
  return std::nullopt;
}

// Shows the standings that go with the schedule's screen at `top`, from line `scroll` on. The page
// number in the header is still the schedule's, since T goes back there.
Page standings_screen(const Schedule& schedule, std::size_t top, std::size_t scroll) {
  const Layout& layout = schedule.layout();
  const Margins& margins = margins_of(layout);
  const bool narrow = is_narrow(layout);
  const Team& team = schedule.team();
  Page page{layout, std::vector<std::string>(static_cast<std::size_t>(layout.rows))};
  page.rows[0] = left_and_right(margins, team.name, kStandings);
  page.rows[1] = left_and_right(margins, league_and_division(team),
                                "Page " + std::to_string(schedule.page_holding(top) + 1) + " of " +
                                    std::to_string(schedule.page_count()));
  page.rows.back() = std::string(narrow ? kNarrowStandingsKeyLine : kStandingsKeyLine);
  const std::optional<Date> date = schedule.last_date_at(top);
  const Date last = last_game_date();
  const bool final = date && date->month == last.month && date->day == last.day;
  std::string title = "Standings before the season";
  // Month 0 and day 0 stand for the time before the first game.
  Date through{0, 0};
  if (date) {
    through = *date;
    title = final ? "Final standings" : "Standings after " + short_date(date->month, date->day);
  }
  std::size_t row = kFirstBodyRow - 1;
  page.rows[row++] = indented(margins.heading_indent, title);
  ++row;
  const std::vector<std::string> lines = standings_lines(team, through.month, through.day, narrow);
  // Starting past the end shows no lines. The bound keeps the last two rows, an empty one and the
  // key line: with 25 rows the lines fill the indexes 5 to 22, 18 of them, the same room
  // standings_scroll_limit reckons with.
  for (std::size_t line = std::min(scroll, lines.size());
       line < lines.size() && row + 2 < page.rows.size(); ++line) {
    page.rows[row++] = lines[line];
  }
  return page;
}

// The furthest scroll that still fills the screen, or 0 where the lines fit. It counts the lines
// for April 1 and is used for other dates too, so the divisions must have as many rows on one date
// as on another.
std::size_t standings_scroll_limit(const Schedule& schedule) {
  const Layout& layout = schedule.layout();
  const std::size_t lines = standings_lines(schedule.team(), 4, 1, is_narrow(layout)).size();
  const std::size_t room = static_cast<std::size_t>(layout.rows - 5) - kStandingsTitleRows;
  return lines > room ? lines - room : 0;
}

std::vector<Page> pages_of(const Team& team, Layout layout) {
  const Schedule schedule(team, layout);
  std::vector<Page> pages;
  for (std::size_t page = 0; page < schedule.page_count(); ++page) {
    pages.push_back(schedule.screen_at(schedule.page_top(page)));
  }
  return pages;
}

// Gives the season as one text in the wide form, without page headers, key lines or indents. It
// uses the same line and summary functions as the screens, so a change in their wording shows here
// as well.
std::string plain_text_of(const Team& team) {
  std::string text;
  const auto line = [&](std::string_view row) {
    text += row;
    text += '\n';
  };
  line(team.name);
  line(league_and_division(team));
  line(kSchedule);
  const std::vector<SeasonLine> season = season_lines(team);
  for (const std::span<const SeasonLine> month : months_of(season)) {
    line("");
    line(month_name(date_of(month.front()).month));
    for (const SeasonLine& each : month) line(season_line_text(each, false));
  }
  line("");
  line(kSeasonHeading);
  for (const std::string& row : season_summary(team, kWideColumns)) line(row);
  line("");
  line("Final standings");
  const Date last = last_game_date();
  // The standings after the last game, which the title above calls final.
  for (const std::string& row : standings_lines(team, last.month, last.day, false)) line(row);
  line("");
  text += kRetrosheetNotice;
  line("");
  // No line break is added after this last notice.
  text += kDatabankNotice;
  return text;
}

PageKey page_key_of(pc::PcKey key) {
  // Extended keys come with 0 or, from the grey block of an enhanced keyboard, 224.
  if (key.character == 0 || key.character == kGreyKeyMark) {
    // The scan code decides here, as the character just marks an extended key.
    switch (key.scan) {
      case kScanPageDown: return PageKey::next;
      case kScanPageUp: return PageKey::previous;
      case kScanHome: return PageKey::first;
      case kScanEnd: return PageKey::last;
      case kScanDown: return PageKey::line_forward;
      case kScanUp: return PageKey::line_back;
      default: return PageKey::none;
    }
  }
  // Space and Enter both turn to the next page, and the letters do the same in either case.
  switch (key.character) {
    case ' ':
    case kCarriageReturn: return PageKey::next;
    case 'b':
    case 'B':
    case kBackspace: return PageKey::previous;
    case 'j':
    case 'J': return PageKey::line_forward;
    case 'k':
    case 'K': return PageKey::line_back;
    case 's':
    case 'S': return PageKey::season;
    case 't':
    case 'T': return PageKey::standings;
    case kEscape:
    case 'q':
    case 'Q':
    case control_of('C'): return PageKey::quit;
    default: return PageKey::none;
  }
}

std::size_t page_after(PageKey key, std::size_t page, std::size_t count) {
  // With a count of 0 the subtraction would wrap, so the last page is then 0. The page is brought
  // within the range before it moves, which also keeps page + 1 from overflowing.
  const std::size_t last = count == 0 ? 0 : count - 1;
  page = std::min(page, last);
  switch (key) {
    case PageKey::next: return std::min(page + 1, last);
    case PageKey::previous: return page == 0 ? 0 : page - 1;
    case PageKey::first: return 0;
    case PageKey::last: return last;
    case PageKey::none:
    case PageKey::line_forward:
    case PageKey::line_back:
    case PageKey::season:
    case PageKey::standings:
    case PageKey::quit: return page;
  }
  return page;
}

// Puts a page on the screen character by character. Rows and columns of the video memory count
// from 1, the page's strings from 0.
void draw_page(const Page& page, pc::VideoMemory& video) {
  const pc::Geometry screen{page.layout.columns, static_cast<int>(page.rows.size())};
  // The mode is set just when the size differs, so turning pages of one layout leaves it alone.
  if (video.geometry() != screen) video.set_mode(screen);
  // The rows below are written for the length of their text only; without this the ends of a
  // longer page shown before would remain.
  video.blank(1, 1, screen.rows, screen.columns, pc::kNormalAttribute);
  for (int row = 1; row <= screen.rows; ++row) {
    const std::string& text = page.rows[static_cast<std::size_t>(row - 1)];
    // A text longer than the screen is cut at its last column.
    const int length = std::min(static_cast<int>(text.size()), screen.columns);
    for (int column = 1; column <= length; ++column) {
      // Goes through an unsigned byte, since a plain char may be negative above 127.
      const auto character = static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - 1)]);
      video.put(row, column, {character, pc::kNormalAttribute});
    }
  }
  video.cursor.visible = false;
}

}  // namespace gd::teams
