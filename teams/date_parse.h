// A date as people type it, for the pages' "go to a date" and the options that name one:
// "8/13", "Aug 13", "August 13", "13 Aug", "1991-08-13" (and "8/13/91", "Aug 13, 1991").
// Pure and total: any text gives a date or says why it is none.
#pragma once

#include <string_view>

#include "teams/season.h"

namespace gd::teams {

struct ParsedDate {
  enum class Problem {
    none,
    not_a_date,   // no reading of the text as a date
    no_such_day,  // a month and a day that never meet: "Feb 30", "13/1"
    other_year,   // a year given, not 1991
  };
  Date date{0, 0};
  Problem problem = Problem::none;
};

// Month names in any case, in full or cut to three letters or more ("Sept"), with or without a
// period; a year, where one is given, of four digits or two.
ParsedDate parse_date(std::string_view text);

}  // namespace gd::teams
