// The season for an output that is not a terminal.
#pragma once

#include <string>

#include "teams/schedule.h"

namespace gd::teams {

// The whole season as lines of plain text, each ending in "\n": the header, the season lines
// month by month, the season summary, the final standings, Retrosheet's notice and the
// Databank's.
std::string plain_text_of(const Team& team);

}  // namespace gd::teams
