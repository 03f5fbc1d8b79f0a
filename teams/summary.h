// The season page's lines: what a team's 1991 came to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "teams/schedule.h"

namespace gd::teams {

// The season summary's lines, without indentation, wrapped to `width` characters: record,
// place, runs, park, attendance, managers, All-Stars, awards, postseason, the Databank's line.
std::vector<std::string> season_summary(const Team& team, std::size_t width);

}  // namespace gd::teams
