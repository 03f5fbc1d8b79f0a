/*
 * Turns a command-line request about one team into either output text or a one-line problem. The
 * entry point picks the part asked for; for standings and a single game it parses the date first,
 * and a date that fails ends the work there with its reason. Each part then branches on the
 * format: text is built for reading, while CSV and JSON are two ways of writing the same table.
 * The season alone has a calendar form of its own. Nothing is printed here; the caller gets
 * strings.
 */
#include "teams/answers.h"

#include <vector>

#include "teams/date_parse.h"
#include "teams/formats.h"
#include "teams/game_page.h"
#include "teams/plain_text.h"
#include "teams/postseason_page.h"
#include "teams/season_lines.h"
#include "teams/season_records.h"
#include "teams/standings.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

// Any format but json comes out as CSV, so callers deal with the text form before they get here.
std::string written(const Table& table, Request::Format format) {
  return format == Request::Format::json ? json_of(table) : csv_of(table);
}

// The last line gets its newline too; no lines give an empty text.
std::string lines_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// The date of --standings or --game, or why the text is none.
std::string date_problem(const Request& request, const ParsedDate& parsed) {
  // Appended piece by piece: gcc 12 takes '"' + text + '"' for an overlapping copy.
  std::string quoted = "\"";
  quoted += request.date;
  quoted += '"';
  switch (parsed.problem) {
    case ParsedDate::Problem::none: return {};
    case ParsedDate::Problem::not_a_date:
      return quoted + " is no date (8/13, Aug 13, August 13, 13 Aug, 1991-08-13)";
    case ParsedDate::Problem::no_such_day: return quoted + ": no such day";
    case ParsedDate::Problem::other_year: return quoted + ": the season is 1991's";
  }
  // Reached only by a value outside the enumerators, as each named case returns.
  return quoted + " is no date";
}

Answer standings(const Team& team, const Request& request, Date date) {
  // The table depends on the date alone; the team matters only to the text form.
  if (request.format != Request::Format::text) {
    return {written(standings_table(date.month, date.day), request.format), {}};
  }
  std::vector<std::string> lines = {std::string(team.name), standings_title(date.month, date.day),
                                    ""};
  for (std::string& line : standings_lines(team, date.month, date.day, false)) {
    lines.push_back(std::move(line));
  }
  return {lines_text(lines), {}};
}

// The line of --game: the game of the doubleheader asked for, else the date's first game
// played, else its first line (a game postponed from it, or not played).
std::optional<std::size_t> game_line_at(const std::vector<SeasonLine>& lines, Date date,
                                        int game_of_day) {
  // Stays empty when a game of a doubleheader is asked for, as that branch never sets it: asking
  // for game 2 on a day without one finds nothing rather than another line.
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Date d = date_of(lines[i]);
    if (d.month != date.month || d.day != date.day) continue;
    const bool played = lines[i].kind != SeasonLine::Kind::not_as_scheduled;
    if (game_of_day != 0) {
      // result is read only for a played line, so played has to be tested first.
      if (played && lines[i].result->game_of_day == game_of_day) return i;
      continue;
    }
    // A played game wins over an earlier unplayed line: with index 3 postponed and index 4 played
    // on the date, 4 is returned; with 3 alone, first gives 3.
    if (played) return i;
    if (!first) first = i;
  }
  return first;
}

Answer game(const Team& team, const Request& request, Date date) {
  const std::vector<SeasonLine> lines = season_lines(team);
  const std::optional<std::size_t> item = game_line_at(lines, date, request.game_of_day);
  if (!item) {
    std::string why = "the " + std::string(team.name) + " have no ";
    if (request.game_of_day != 0)
      why += "game " + std::to_string(request.game_of_day) + " of a doubleheader ";
    else
      why += "game ";
    return {{}, why + "on " + short_date(date.month, date.day)};
  }
  const SeasonLine& line = lines[*item];
  if (request.format != Request::Format::text) {
    // The index counts from 0 and the number passed from 1, so the first line goes in as 1.
    return {written(game_table(team, line, *item + 1), request.format), {}};
  }
  const std::optional<GameRef> ref = game_of(line);
  // A line without a game must have its scheduled part, which is dereferenced here.
  return {lines_text(ref ? game_page_lines(*ref, false)
                         : not_played_lines(team, *line.scheduled, false)),
          {}};
}

Answer postseason_part(const Team& team, const Request& request) {
  if (request.format != Request::Format::text) {
    return {written(postseason_table(team), request.format), {}};
  }
  // Checked after the table formats have returned, so only the text form answers with this
  // sentence.
  if (postseason_games_of(team).empty()) {
    return {"The " + std::string(team.name) + " played no postseason game in 1991.\n", {}};
  }
  return {lines_text(postseason_lines(team, false).lines), {}};
}

}  // namespace

Answer answer(const Team& team, const Request& request) {
  switch (request.part) {
    case Request::Part::season:
      switch (request.format) {
        case Request::Format::text: return {plain_text_of(team), {}};
        case Request::Format::ics: return {calendar_of(team), {}};
        case Request::Format::csv:
        case Request::Format::json: return {written(season_table(team), request.format), {}};
      }
      break;
    case Request::Part::postseason: return postseason_part(team, request);
    case Request::Part::standings:
    case Request::Part::game: {
      const ParsedDate parsed = parse_date(request.date);
      if (parsed.problem != ParsedDate::Problem::none) return {{}, date_problem(request, parsed)};
      return request.part == Request::Part::standings ? standings(team, request, parsed.date)
                                                      : game(team, request, parsed.date);
    }
  }
  return {{}, "nothing asked"};
}

}  // namespace gd::teams
