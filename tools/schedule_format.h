#pragma once

// The two schedule formats the build tools read and write:
//
// - Retrosheet's schedule file (1991SKED.TXT): one CSV line per game, 12 fields:
//     date (YYYYMMDD), game of the day, weekday, visitor, visitor's league,
//     visitor's game number, home team, home league, home team's game number,
//     day/night ("d"/"n"), postponement note, makeup date.
//
// - The project's data file (teams/data/schedule1991.txt): one game per line,
//     MMDD Www HOM hhh VIS vvv T
//   e.g. "0408 Mon BAL 001 CHA 001 D": month and day, weekday, the home team's code
//   and game number, the visitor's code and game number, D for a day game or N for
//   a night game. Fixed width, so that a change to one game is a one-line diff.
//   Lines that begin with '#' are comments.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gd::tools {

struct ScheduledGame {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t weekday = 0;  // 0 = Sunday ... 6 = Saturday
  std::string home;          // Retrosheet team code
  std::uint8_t home_number = 0;
  std::string visitor;
  std::uint8_t visitor_number = 0;
  bool night = false;

  bool operator==(const ScheduledGame&) const = default;
};

// Either a game or the reason the line was refused.
struct ParsedLine {
  std::optional<ScheduledGame> game;
  std::string error;
};

inline constexpr int kScheduleYear = 1991;
inline constexpr int kGamesPerTeam = 162;

// Splits a CSV line (without its line end) into its fields with the quotes taken off, as
// Retrosheet and the Baseball Databank write them: texts quoted or bare, a quoted field never
// holding a quote of its own. Empty with `error` set if the line is malformed.
std::optional<std::vector<std::string_view>> split_csv_line(std::string_view line,
                                                            std::string& error);

// The weekday (0 = Sunday) of a date of 1991, or nullopt if there is no such date.
std::optional<std::uint8_t> weekday_in_season_year(int month, int day);

// "Mon" for 1 and so on.
std::string_view weekday_name(std::uint8_t weekday);

// A whole field of decimal digits in [low, high].
std::optional<int> parse_number(std::string_view text, int low, int high);

// The declaration a generated table opens with: the teams' codes in the order of the indexes
// it gives (the team table's), for the program that compiles it to check against its own.
std::string generated_team_order();

// Orders games by date: month and day as one number, 408 for April 8.
int date_order(const ScheduledGame& game);

// Whether `code` is the Retrosheet code of one of the 26 teams of 1991.
bool is_known_team(std::string_view code);

// One line of Retrosheet's schedule, without its line end (a trailing CR is allowed).
// Refuses anything the data file cannot represent faithfully: a wrong field count,
// an unknown team, a league that is not the team's, a date outside 1991 or a weekday
// that does not fall on it, a game number outside 1..162, a doubleheader.
ParsedLine parse_retrosheet_line(std::string_view line);

// One game line of the data file; comment lines are not games and are refused.
ParsedLine parse_data_line(std::string_view line);

bool is_comment_line(std::string_view line);

// The data file's line for `game`, without a line end.
std::string format_data_line(const ScheduledGame& game);

// Each line of `text` as a comment line: `prefix` ("#" or "# ") before it, '\n' after.
std::string comment_lines(std::string_view text, std::string_view prefix);

// The comment block that opens the data file: the format and Retrosheet's notice.
// Every line ends with '\n' and is a comment line.
std::string data_file_header();

}  // namespace gd::tools
