// A team's season as records for other programs: a record a line of its pages (CSV, JSON) and
// a calendar of its games (iCalendar). Pure.
#pragma once

#include <string>
#include <string_view>

#include "teams/formats.h"
#include "teams/schedule.h"
#include "teams/season_lines.h"

namespace gd::teams {

// The DTSTAMP of every event: fixed, so that the calendar is the same bytes on every run.
inline constexpr std::string_view kCalendarStamp = "19911028T000000Z";

// A row a line of the team's pages, scheduled or played, in their order, then a row a game of
// its postseason.
Table season_table(const Team& team);
// The postseason's rows alone.
Table postseason_table(const Team& team);
// The row of `line`, the line numbered `number` on the page, with the line score and box of
// its game as played.
Table game_table(const Team& team, const SeasonLine& line, std::size_t number);
// The four divisions' standings after every game through month/day, a row a team, each
// division in its order.
Table standings_table(int month, int day);
// A VEVENT a game played, all day on its date, and a cancelled one a scheduled game not
// played on its date at its park.
std::string calendar_of(const Team& team);

}  // namespace gd::teams
