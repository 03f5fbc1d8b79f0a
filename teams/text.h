// The small pieces of text every page of a team is made of: padding, dates, counts, records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "teams/schedule.h"

namespace gd::teams {

inline constexpr int kWideColumns = 80;
inline constexpr int kNarrowColumns = 40;
inline constexpr std::size_t kOpponentWidth = 21;  // "Philadelphia Phillies"
inline constexpr std::string_view kSchedule = "1991 Schedule";
inline constexpr std::string_view kSeasonHeading = "1991 Season";

std::string blanks(std::size_t count);
std::string indented(std::size_t indent, std::string_view text);
// `text` with blanks after it up to `width`, or before it.
std::string padded(std::string text, std::size_t width);
std::string right_aligned(const std::string& text, std::size_t width);
std::string without_trailing_blanks(std::string text);
// The words of `text`, unchanged, in lines of at most `width`; a sentence still ends with two
// blanks where it ends inside a line, as the text has them (an abbreviation's one blank stays).
std::vector<std::string> wrapped(std::string_view text, std::size_t width);
std::string joined(const std::vector<std::string>& parts, std::string_view separator);
// `text` as it is compared with what someone typed: in lower case, each run of blanks one
// blank, none at either end.
std::string folded(std::string_view text);

// "April" ... "October".
std::string_view month_name(int month);
// "Apr 21"; "4/21".
std::string short_date(int month, int day);
std::string numeric_date(int month, int day);
// "4,001,526".
std::string with_thousands(unsigned long number);
// "1st", "2nd", "11th".
std::string ordinal(int number);
// "7 games", "1 game", "6.5 games".
std::string games_text(int halves);
// "67-95".
std::string record_text(int wins, int losses);

// "American League East" and so on.
std::string league_and_division(const Team& team);
// "AL East" and so on.
std::string short_division(const Team& team);

}  // namespace gd::teams
