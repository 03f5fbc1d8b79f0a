// Finding a line of the season: the first game on or after a date typed in, and the next line
// holding a text. Each says in a short note (at most 40 characters, for the last row) what it
// could not do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "teams/season.h"
#include "teams/season_lines.h"

namespace gd::teams {

struct DateGoal {
  std::optional<std::size_t> item;  // the line to go to: the first at the date or after it
  std::optional<Date> date;         // the date asked for, where it is in the season
  std::string note;                 // why there is none, or that the date had no game
};
// The line for the date `text` reads as (see parse_date) among the team's season lines.
DateGoal find_date(const std::vector<SeasonLine>& lines, std::string_view text);

// The first and the last date of the regular season.
Date first_season_date();

struct Found {
  std::optional<std::size_t> item;
  bool wrapped = false;  // past the last line on from the first, or back past the first
};
// The next line after `from` (or before it, going back) that holds `text`, wrapping round;
// case is ignored and a run of blanks counts as one, so "Oct 6" finds "Oct  6". A line holds
// a text in its 80- or its 40-column form, so that an opponent's name finds its games on
// either width.
Found find_text(const std::vector<SeasonLine>& lines, std::size_t from, std::string_view text,
                bool forward);
// The note after a search: empty, or the wrap, or that nothing holds the text.
std::string search_note(const Found& found, std::string_view text, bool forward);

}  // namespace gd::teams
