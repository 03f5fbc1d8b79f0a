// The answer to a request of the command line (see requests.h): the season or a part of it as
// text, CSV, JSON or a calendar. Pure.
#pragma once

#include <string>

#include "teams/requests.h"
#include "teams/schedule.h"

namespace gd::teams {

struct Answer {
  std::string output;   // for standard output
  std::string problem;  // a one-line reason there is none (a date that is no date of 1991)
};

Answer answer(const Team& team, const Request& request);

}  // namespace gd::teams
