// The pages on the terminal: a small key loop of the team program over the platform.
#pragma once

#include "console/platform/platform.h"
#include "teams/pages.h"

namespace gd::teams {

// Shows the team's schedule from its first page, laid out for the terminal's size (again after
// each resize), moving by key (S the season summary and back, T the standings and back), until Esc
// or Q, the Break key (Ctrl+C, Ctrl+Break) or a terminating signal (SIGTERM, SIGHUP, a hang-up)
// ends it. Then blanks the screen, shows the cursor at row 1, column 1, and gives the terminal back
// as it was found. Returns the exit code: 0, or 128 plus the terminating signal's number.
int show_schedule(platform::Platform& platform, const Team& team);

}  // namespace gd::teams
