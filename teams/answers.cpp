#include "teams/answers.h"

#include <vector>

#include "teams/date_parse.h"
#include "teams/formats.h"
#include "teams/plain_text.h"
#include "teams/season_lines.h"
#include "teams/season_records.h"
#include "teams/standings.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

std::string written(const Table& table, Request::Format format) {
  return format == Request::Format::json ? json_of(table) : csv_of(table);
}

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
  return quoted + " is no date";
}

Answer standings(const Team& team, const Request& request, Date date) {
  if (request.format != Request::Format::text) {
    return {written(standings_table(date.month, date.day), request.format), {}};
  }
  std::vector<std::string> lines = {std::string(team.name),
                                    standings_title(date.month, date.day), ""};
  for (std::string& line : standings_lines(team, date.month, date.day, false)) {
    lines.push_back(std::move(line));
  }
  return {lines_text(lines), {}};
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
    case Request::Part::postseason: break;
    case Request::Part::standings:
    case Request::Part::game: {
      const ParsedDate parsed = parse_date(request.date);
      if (parsed.problem != ParsedDate::Problem::none) return {{}, date_problem(request, parsed)};
      if (request.part == Request::Part::standings) return standings(team, request, parsed.date);
      break;
    }
  }
  return {{}, "nothing asked"};
}

}  // namespace gd::teams
