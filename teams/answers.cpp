#include "teams/answers.h"

#include "teams/formats.h"
#include "teams/plain_text.h"
#include "teams/season_records.h"

namespace gd::teams {
namespace {

std::string written(const Table& table, Request::Format format) {
  return format == Request::Format::json ? json_of(table) : csv_of(table);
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
    case Request::Part::standings:
    case Request::Part::game:
    case Request::Part::postseason: break;
  }
  return {{}, "not answered yet"};
}

}  // namespace gd::teams
