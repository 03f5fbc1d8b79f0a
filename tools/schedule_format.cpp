#include "tools/schedule_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "league/team_table.h"
#include "teams/schedule.h"

namespace gd::tools {
namespace {

constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed",
                                                           "Thu", "Fri", "Sat"};
constexpr std::size_t kRetrosheetFields = 12;

const league::Team* find_known_team(std::string_view code) {
  const std::size_t index = league::index_of_code(code);
  return index == league::kTeamCount ? nullptr : &league::kTeams[index];
}

// The league as Retrosheet writes it.
std::string_view league_code(const league::Team& team) {
  return team.league == "American" ? "AL" : "NL";
}

ParsedLine refuse(std::string error) { return {std::nullopt, std::move(error)}; }

std::string quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += '"';
  result += text;
  result += '"';
  return result;
}

}  // namespace

std::optional<std::vector<std::string_view>> split_csv_line(std::string_view line,
                                                            std::string& error) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (true) {
    std::string_view field;
    if (at < line.size() && line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) {
        error = "unterminated quote in field " + std::to_string(fields.size() + 1);
        return std::nullopt;
      }
      field = line.substr(at + 1, close - at - 1);
      at = close + 1;
      if (at < line.size() && line[at] != ',') {
        error = "text after the closing quote of field " + std::to_string(fields.size() + 1);
        return std::nullopt;
      }
    } else {
      const std::size_t comma = std::min(line.find(',', at), line.size());
      field = line.substr(at, comma - at);
      at = comma;
    }
    fields.push_back(field);
    if (at >= line.size()) return fields;
    ++at;  // past the comma
  }
}

std::optional<int> parse_number(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  if (text.empty() || status != std::errc{} || stop != end || value < low || value > high)
    return std::nullopt;
  return value;
}

namespace {

std::optional<std::uint8_t> weekday_from_name(std::string_view name) {
  const auto* found = std::find(kWeekdayNames.begin(), kWeekdayNames.end(), name);
  if (found == kWeekdayNames.end()) return std::nullopt;
  return static_cast<std::uint8_t>(found - kWeekdayNames.begin());
}

bool is_date_of_season_year(int month, int day) {
  using namespace std::chrono;
  return year_month_day{year{kScheduleYear}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

std::uint8_t weekday_of(int month, int day) {
  using namespace std::chrono;
  const sys_days date = year{kScheduleYear} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)};
  return static_cast<std::uint8_t>(weekday{date}.c_encoding());
}

// Checks a month and day (already numbers) and the weekday name that goes with them.
std::string check_date(ScheduledGame& game, int month, int day, std::string_view weekday) {
  if (!is_date_of_season_year(month, day)) return "no such date in 1991";
  const auto named = weekday_from_name(weekday);
  if (!named) return "unknown weekday " + quoted(weekday);
  if (*named != weekday_of(month, day)) return "weekday " + quoted(weekday) + " is not the date's";
  game.month = static_cast<std::uint8_t>(month);
  game.day = static_cast<std::uint8_t>(day);
  game.weekday = *named;
  return {};
}

// Checks one side of a game: the team code, its league when one is given, its game number.
std::string check_side(std::string_view role, std::string_view code,
                       std::optional<std::string_view> league, std::string_view number,
                       std::string& code_out, std::uint8_t& number_out) {
  const league::Team* team = find_known_team(code);
  if (team == nullptr) return "unknown " + std::string(role) + " team " + quoted(code);
  if (league && *league != league_code(*team))
    return std::string(role) + " team " + quoted(code) + " is not in league " + quoted(*league);
  const auto value = parse_number(number, 1, kGamesPerTeam);
  if (!value) return std::string(role) + " game number " + quoted(number) + " is not 1 to 162";
  code_out = std::string(code);
  number_out = static_cast<std::uint8_t>(*value);
  return {};
}

std::string check_day_night(ScheduledGame& game, std::string_view flag, std::string_view day,
                            std::string_view night) {
  if (flag != day && flag != night) return "day/night " + quoted(flag) + " is neither";
  game.night = flag == night;
  return {};
}

std::string_view without_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string check_retrosheet_date(ScheduledGame& game, std::string_view date,
                                  std::string_view weekday) {
  if (date.size() != 8 || !parse_number(date, 0, 99999999))
    return "date " + quoted(date) + " is not YYYYMMDD";
  if (parse_number(date.substr(0, 4), 0, 9999) != kScheduleYear)
    return "date " + quoted(date) + " is not in 1991";
  const int month = *parse_number(date.substr(4, 2), 0, 99);
  const int day = *parse_number(date.substr(6, 2), 0, 99);
  return check_date(game, month, day, weekday);
}

}  // namespace

std::optional<std::uint8_t> weekday_in_season_year(int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || !is_date_of_season_year(month, day))
    return std::nullopt;
  return weekday_of(month, day);
}

std::string_view weekday_name(std::uint8_t weekday) { return kWeekdayNames.at(weekday % 7); }

std::string generated_team_order() {
  std::string text = "constexpr std::string_view kGeneratedTeamOrder[] = {";
  for (const league::Team& team : league::kTeams) {
    if (&team != league::kTeams.data()) text += ", ";
    text += quoted(team.code);
  }
  return text + "};\n";
}

int date_order(const ScheduledGame& game) { return game.month * 100 + game.day; }

bool is_known_team(std::string_view code) { return find_known_team(code) != nullptr; }

ParsedLine parse_retrosheet_line(std::string_view line) {
  std::string error;
  const auto fields = split_csv_line(without_carriage_return(line), error);
  if (!fields) return refuse(error);
  if (fields->size() != kRetrosheetFields)
    return refuse("expected 12 fields, found " + std::to_string(fields->size()));
  const auto& f = *fields;
  // The data file has one game per team and date; a doubleheader would need a game index.
  if (f[1] != "0") return refuse("doubleheader game " + quoted(f[1]) + " is not supported");

  ScheduledGame game;
  if (error = check_retrosheet_date(game, f[0], f[2]); !error.empty()) return refuse(error);
  if (error = check_side("visiting", f[3], f[4], f[5], game.visitor, game.visitor_number);
      !error.empty())
    return refuse(error);
  if (error = check_side("home", f[6], f[7], f[8], game.home, game.home_number); !error.empty())
    return refuse(error);
  if (game.home == game.visitor) return refuse("team " + quoted(game.home) + " plays itself");
  if (error = check_day_night(game, f[9], "d", "n"); !error.empty()) return refuse(error);
  return {std::move(game), {}};
}

bool is_comment_line(std::string_view line) { return !line.empty() && line.front() == '#'; }

ParsedLine parse_data_line(std::string_view line) {
  line = without_carriage_return(line);
  // "MMDD Www HOM hhh VIS vvv T": fields at fixed columns, single blanks between.
  constexpr std::string_view kShape = "0000 Www HOM 000 VIS 000 T";
  if (line.size() != kShape.size()) return refuse("expected \"MMDD Www HOM nnn VIS nnn T\"");
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if ((kShape[i] == ' ') != (line[i] == ' '))
      return refuse("expected \"MMDD Www HOM nnn VIS nnn T\"");
  }
  ScheduledGame game;
  std::string error;
  const auto month = parse_number(line.substr(0, 2), 1, 12);
  const auto day = parse_number(line.substr(2, 2), 1, 31);
  if (!month || !day) return refuse("date " + quoted(line.substr(0, 4)) + " is not MMDD");
  if (error = check_date(game, *month, *day, line.substr(5, 3)); !error.empty())
    return refuse(error);
  if (error = check_side("home", line.substr(9, 3), std::nullopt, line.substr(13, 3), game.home,
                         game.home_number);
      !error.empty())
    return refuse(error);
  if (error = check_side("visiting", line.substr(17, 3), std::nullopt, line.substr(21, 3),
                         game.visitor, game.visitor_number);
      !error.empty())
    return refuse(error);
  if (game.home == game.visitor) return refuse("team " + quoted(game.home) + " plays itself");
  if (error = check_day_night(game, line.substr(25, 1), "D", "N"); !error.empty())
    return refuse(error);
  return {std::move(game), {}};
}

std::string format_data_line(const ScheduledGame& game) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u%02u %.3s %.3s %03u %.3s %03u %c", unsigned{game.month},
                unsigned{game.day}, kWeekdayNames.at(game.weekday).data(), game.home.c_str(),
                unsigned{game.home_number}, game.visitor.c_str(), unsigned{game.visitor_number},
                game.night ? 'N' : 'D');
  return text;
}

std::string data_file_header() {
  std::string header =
      "# GAMEDAYS: the 1991 regular-season schedule, written by tools/schedule_convert\n"
      "# from Retrosheet's 1991SKED.TXT. Do not edit; convert again instead.\n"
      "# One game per line: MMDD Www HOM hhh VIS vvv T\n"
      "#   MMDD      month and day in 1991\n"
      "#   Www       weekday, Sun to Sat\n"
      "#   HOM hhh   the home team's Retrosheet code and its own game number\n"
      "#   VIS vvv   the visiting team's Retrosheet code and its own game number\n"
      "#   T         D for a day game, N for a night game\n"
      "# Retrosheet's notice:\n"
      "#\n";
  return header + comment_lines(teams::kRetrosheetNotice, "#");
}

std::string comment_lines(std::string_view text, std::string_view prefix) {
  std::string lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines += prefix;
    lines += text.substr(0, end);
    lines += '\n';
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

}  // namespace gd::tools
