// The pages on the terminal: a small key loop of the team program over the platform.
#pragma once

#include <vector>

#include "console/platform/platform.h"
#include "teams/pages.h"

namespace gd::teams {

// Shows `pages` from the first, turning them by key, until Esc or Q, the Break key (Ctrl+C,
// Ctrl+Break) or a terminating signal (SIGTERM, SIGHUP, a hang-up) ends it. Then blanks the
// screen, shows the cursor at row 1, column 1, and gives the terminal back as it was found.
// Returns the exit code: 0, or 128 plus the terminating signal's number.
int show_pages(platform::Platform& platform, const std::vector<Page>& pages);

}  // namespace gd::teams
