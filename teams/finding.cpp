/*
 * Turns what a user types into a line of the season. A date goes through parse_date, is held
 * against the first and last dates of the season and then looked up in the lines; a text is folded
 * and sought line by line, wrapping round at the ends. Failures come back as notes in the result,
 * not as exceptions.
 */
#include "teams/finding.h"

#include "teams/date_parse.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

// Orders dates within one year: Aug 13 gives 813, Sep 1 gives 901. Good for comparing only, since
// differences are not days.
int day_number(Date date) { return date.month * 100 + date.day; }

// `wanted` must already be folded, as only the line's text is folded here.
bool holds(const SeasonLine& line, const std::string& wanted) {
  return folded(season_line_text(line, false)).find(wanted) != std::string::npos ||
         folded(season_line_text(line, true)).find(wanted) != std::string::npos;
}

}  // namespace

// Looks at the first result of each team alone, so it counts on results_of being in date order.
Date first_season_date() {
  Date first = last_game_date();
  for (const Team& team : teams()) {
    const auto results = results_of(team);
    if (!results.empty() &&
        day_number({results.front().month, results.front().day}) < day_number(first)) {
      first = {results.front().month, results.front().day};
    }
  }
  return first;
}

DateGoal find_date(const std::vector<SeasonLine>& lines, std::string_view text) {
  const ParsedDate parsed = parse_date(text);
  switch (parsed.problem) {
    case ParsedDate::Problem::none: break;
    case ParsedDate::Problem::not_a_date: return {{}, {}, "Not a date: 8/13, Aug 13 or 1991-08-13"};
    case ParsedDate::Problem::no_such_day: return {{}, {}, "There is no such day"};
    case ParsedDate::Problem::other_year: return {{}, {}, "The season here is 1991's"};
  }
  const Date date = parsed.date;
  const std::string day = short_date(date.month, date.day);
  if (day_number(date) < day_number(first_season_date())) {
    return {{}, {}, day + " is before the regular season"};
  }
  if (day_number(date) > day_number(last_game_date())) {
    return {{}, {}, day + " is past the regular season"};
  }
  // The lines must be in date order: the first one not before the date decides, so of two games on
  // a day the earlier line is taken.
  for (std::size_t item = 0; item < lines.size(); ++item) {
    const Date at = date_of(lines[item]);
    if (day_number(at) < day_number(date)) continue;
    if (day_number(at) == day_number(date)) return {item, date, ""};
    return {item, date, "No game on " + day + ": next " + short_date(at.month, at.day)};
  }
  return {{}, date, "No game from " + day + " on"};
}

Found find_text(const std::vector<SeasonLine>& lines, std::size_t from, std::string_view text,
                bool forward) {
  const std::string wanted = folded(text);
  const std::size_t count = lines.size();
  if (wanted.empty() || count == 0) return {};
  from = std::min(from, count - 1);
  // With 5 lines, going forward from 3 tries 4, 0, 1, 2, 3. The starting line comes last, so a
  // match found only there counts as wrapped.
  for (std::size_t step = 1; step <= count; ++step) {
    const std::size_t item = forward ? (from + step) % count : (from + count - step) % count;
    if (holds(lines[item], wanted)) return {item, forward ? item <= from : item >= from};
  }
  return {};
}

std::string search_note(const Found& found, std::string_view text, bool forward) {
  if (!found.item) return "Not found: " + std::string(text);
  if (!found.wrapped) return "";
  return forward ? "Passed the last game, on from the first"
                 : "Passed the first game, on from the last";
}

}  // namespace gd::teams
