#include "teams/season_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "teams/text.h"

namespace gd::teams {
namespace {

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
// doubleheader game (1, 2) or '*' for a make-up or a moved game (both, "*2" at 39-40, for a
// doubleheader's game that is a make-up or moved, its record then ending at 37); or the note: "Ppd
// to 7/5 (1)", with " home" or " away" when the park changed too, "Moved, at home", "Moved, away",
// "Not played".
constexpr std::size_t kTimeWidth = 5;            // "Night"
constexpr std::size_t kResultWidth = 12;         // "W 10-11 (10)"
constexpr std::size_t kRecordWidth = 6;          // "57-105"
constexpr std::size_t kNarrowDateWidth = 5;      // "10/31"
constexpr std::size_t kNarrowOutcomeWidth = 19;  // "L 10-11 (10) 57-105"

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

std::string_view time_text(char time) { return time == 'N' ? "Night" : time == 'D' ? "Day" : ""; }

// The scheduled part of a line, from its parts.
std::string wide_spine(int weekday, int month, int day, bool home, std::size_t opponent,
                       std::string_view time) {
  std::string line(kWeekdays[static_cast<std::size_t>(weekday) % 7]);
  line += ' ';
  line += month_name(month).substr(0, 3);
  line += day < 10 ? "  " : " ";
  line += std::to_string(day);
  line += home ? "  vs  " : "  at  ";
  line += padded(std::string(teams()[opponent].name), kOpponentWidth);
  line += ' ';
  line += padded(std::string(time), kTimeWidth);
  return line;
}

std::string narrow_spine(int weekday, int month, int day, bool home, std::size_t opponent,
                         char time) {
  std::string line(kWeekdays[static_cast<std::size_t>(weekday) % 7]);
  line += ' ';
  line += right_aligned(numeric_date(month, day), kNarrowDateWidth);
  line += home ? " vs " : " at ";
  line += padded(std::string(league::kTeams.at(opponent).short_name), 3);
  line += ' ';
  line += time == 'D' || time == 'N' ? time : ' ';
  return line;
}

// The doubleheader game and the mark of a game not played as scheduled.
std::string wide_marks(const Result& result) {
  std::string marks;
  if (result.game_of_day != 0) {
    marks += '(';
    marks += std::to_string(result.game_of_day);
    marks += ')';
  }
  if (!result.as_scheduled()) {
    if (!marks.empty()) marks += ' ';
    const bool same_date =
        result.month == result.scheduled_month && result.day == result.scheduled_day;
    marks += same_date ? "moved" : "make-up";
  }
  return marks;
}

// '1' or '2' for a doubleheader's game, '*' for a make-up or a moved game, both ("*2") for a
// doubleheader's game that is also one of them.
std::string narrow_marks(const Result& result) {
  std::string marks;
  if (!result.as_scheduled()) marks += '*';
  if (result.game_of_day != 0) marks += static_cast<char>('0' + result.game_of_day);
  return marks;
}

// What became of a scheduled game that was not played on its date at its park.
std::string note_text(const Game& game, const Result* result, bool narrow) {
  if (result == nullptr) return "Not played";
  const bool same_date = result->month == game.month && result->day == game.day;
  const bool park_changed = result->home != game.home;
  if (same_date) {
    if (narrow) return result->home ? "Moved, at home" : "Moved, away";
    return result->home ? "Moved, played at home" : "Moved, played away";
  }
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

int line_order(const SeasonLine& line) {
  if (line.kind == SeasonLine::Kind::not_as_scheduled) {
    return (line.scheduled->month * 100 + line.scheduled->day) * 4;
  }
  const Result& r = *line.result;
  return (r.month * 100 + r.day) * 4 + 1 + r.game_of_day;
}

}  // namespace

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
  if (result.innings != 9) text += " (" + std::to_string(result.innings) + ")";
  return text;
}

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
  std::stable_sort(lines.begin(), lines.end(), [](const SeasonLine& a, const SeasonLine& b) {
    return line_order(a) < line_order(b);
  });
  return lines;
}

std::string season_line_text(const SeasonLine& line, bool narrow) {
  std::string text;
  if (line.kind == SeasonLine::Kind::extra) {
    const Result& r = *line.result;
    text = narrow ? narrow_spine(r.weekday, r.month, r.day, r.home, r.opponent, r.time)
                  : wide_spine(r.weekday, r.month, r.day, r.home, r.opponent, time_text(r.time));
  } else if (line.kind == SeasonLine::Kind::played &&
             (line.result->time == 'D' || line.result->time == 'N')) {
    // A game played says whether it was played by day or night, which is not always as
    // scheduled; the schedule's word stays where the game was not played on that line.
    const Game& g = *line.scheduled;
    const char time = line.result->time;
    text = narrow ? narrow_spine(g.weekday, g.month, g.day, g.home, g.opponent, time)
                  : wide_spine(g.weekday, g.month, g.day, g.home, g.opponent, time_text(time));
  } else {
    text = narrow ? narrow_game_line(*line.scheduled) : game_line(*line.scheduled);
  }
  text += narrow ? " " : "  ";
  if (line.kind == SeasonLine::Kind::not_as_scheduled) {
    return text + note_text(*line.scheduled, line.result, narrow);
  }
  const Result& r = *line.result;
  if (narrow) {
    // The result and the record share 19 columns, at least a blank between them, the marks the
    // last column; two marks take a column of the outcome's.
    const std::string result = result_text(r), record = record_text(r.wins, r.losses);
    const std::string marks = narrow_marks(r);
    const std::size_t outcome = kNarrowOutcomeWidth + 1 - std::max<std::size_t>(marks.size(), 1);
    text += result +
            blanks(std::max<std::size_t>(
                1, outcome - std::min(outcome, result.size() + record.size()))) +
            record;
    text += ' ';
    text += marks;
  } else {
    text += padded(result_text(r), kResultWidth);
    text += ' ' + right_aligned(record_text(r.wins, r.losses), kRecordWidth);
    const std::string marks = wide_marks(r);
    if (!marks.empty()) text += "  " + marks;
  }
  return without_trailing_blanks(std::move(text));
}

Date date_of(const SeasonLine& line) {
  if (line.kind == SeasonLine::Kind::extra) return {line.result->month, line.result->day};
  return {line.scheduled->month, line.scheduled->day};
}

std::vector<std::span<const SeasonLine>> months_of(std::span<const SeasonLine> lines) {
  std::vector<std::span<const SeasonLine>> months;
  std::size_t first = 0;
  for (std::size_t i = 1; i <= lines.size(); ++i) {
    if (i == lines.size() || date_of(lines[i]).month != date_of(lines[first]).month) {
      months.push_back(lines.subspan(first, i - first));
      first = i;
    }
  }
  return months;
}

}  // namespace gd::teams
