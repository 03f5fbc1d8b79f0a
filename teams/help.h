// The page of the team pages' keys (?, h, F1).
#pragma once

#include "teams/pagination.h"

namespace gd::teams {

// Every key of the pages and what it does, laid out for the schedule's width; any key goes
// back.
Page help_screen(const Schedule& schedule);

}  // namespace gd::teams
