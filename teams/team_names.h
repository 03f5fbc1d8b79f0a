// The names a team goes by on the command line: its program name in any case ("ALW-MIN",
// "alw-min"), Retrosheet's code ("MIN", "CHA"), its usual short name ("CWS"), its nickname
// ("twins"), its full name ("Minnesota Twins") or its number in the menu ("11").
#pragma once

#include <string>
#include <string_view>

#include "teams/schedule.h"

namespace gd::teams {

// The team `name` names, case, periods and runs of blanks aside; nullptr for none.
const Team* team_named(std::string_view name);

// The 26 teams a line each, in menu order: the number, the program name, Retrosheet's code and
// the name ("11  ALW-MIN  MIN  Minnesota Twins"), each line beginning with `indent`.
std::string team_list(std::string_view indent);

}  // namespace gd::teams
