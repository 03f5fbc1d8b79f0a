// A team's season as records for other programs: a record a line of its pages (CSV, JSON) and
// a calendar of its games (iCalendar). Pure.
#pragma once

#include <string>
#include <string_view>

#include "teams/formats.h"
#include "teams/schedule.h"

namespace gd::teams {

// The DTSTAMP of every event: fixed, so that the calendar is the same bytes on every run.
inline constexpr std::string_view kCalendarStamp = "19911028T000000Z";

// A row a line of the team's pages, scheduled or played, in their order.
Table season_table(const Team& team);
// The four divisions' standings after every game through month/day, a row a team, each
// division in its order.
Table standings_table(int month, int day);
// A VEVENT a game played, all day on its date, and a cancelled one a scheduled game not
// played on its date at its park.
std::string calendar_of(const Team& team);

}  // namespace gd::teams
