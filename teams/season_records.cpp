#include "teams/season_records.h"

#include <array>
#include <vector>

#include "teams/season.h"
#include "teams/season_lines.h"
#include "teams/standings.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

// The fields of a season record, in their order (the manual page and the README name them).
enum Column : std::size_t {
  kLine,
  kDate,
  kWeekday,
  kHomeAway,
  kOpponentCode,
  kOpponent,
  kParkId,
  kPark,
  kCity,
  kDayNight,
  kStatus,
  kGame,
  kScheduledDate,
  kPlayedDate,
  kPlayedGame,
  kPlayedHomeAway,
  kResult,
  kRuns,
  kOpponentRuns,
  kInnings,
  kWins,
  kLosses,
  kColumnCount,
};
constexpr std::array<std::string_view, kColumnCount> kColumns = {
    "line",           "date",        "weekday",     "home_away",        "opponent_code", "opponent",
    "park_id",        "park",        "city",        "day_night",        "status",        "game",
    "scheduled_date", "played_date", "played_game", "played_home_away", "result",        "runs",
    "opponent_runs",  "innings",     "wins",        "losses",
};

const Team& team_at(std::size_t index) { return teams()[index]; }

std::string_view home_away(bool home) { return home ? "home" : "away"; }
std::string_view day_night(char time) { return time == 'N' ? "Night" : time == 'D' ? "Day" : ""; }

// The park a game is at: the home team's.
const Team& park_team(const Team& team, bool home, std::size_t opponent) {
  return home ? team : team_at(opponent);
}

// What became of a line's game, in the records' words.
std::string_view status_of(const SeasonLine& line) {
  if (line.kind == SeasonLine::Kind::played) return "played";
  const Game& game = *line.scheduled;
  if (line.kind == SeasonLine::Kind::not_as_scheduled) {
    if (line.result == nullptr) return "not played";
    const bool same_date = line.result->month == game.month && line.result->day == game.day;
    return same_date ? "moved" : "postponed";
  }
  const bool same_date = line.result->month == game.month && line.result->day == game.day;
  return same_date ? "moved game" : "make-up";
}

Cell game_of_day(const Result& result) {
  return result.game_of_day == 0 ? Cell::none() : Cell::number(result.game_of_day);
}

std::vector<Cell> record_of(const Team& team, const SeasonLine& line, std::size_t number) {
  std::vector<Cell> cells(kColumnCount);
  const bool extra = line.kind == SeasonLine::Kind::extra;
  const Game& game = *line.scheduled;
  const Result* played = line.kind == SeasonLine::Kind::not_as_scheduled ? nullptr : line.result;
  const int month = extra ? played->month : game.month;
  const int day = extra ? played->day : game.day;
  const bool home = extra ? played->home : game.home;
  const std::size_t opponent = extra ? played->opponent : game.opponent;
  const Team& park = park_team(team, home, opponent);
  cells[kLine] = Cell::number(static_cast<long>(number));
  cells[kDate] = Cell::text(iso_date(month, day));
  cells[kWeekday] =
      Cell::text(std::string(kWeekdays[(extra ? played->weekday : game.weekday) % 7]));
  cells[kHomeAway] = Cell::text(std::string(home_away(home)));
  cells[kOpponentCode] = Cell::text(std::string(team_at(opponent).code));
  cells[kOpponent] = Cell::text(std::string(team_at(opponent).name));
  cells[kParkId] = Cell::text(std::string(park.park_id));
  cells[kPark] = Cell::text(std::string(park.park));
  cells[kCity] = Cell::text(std::string(park.city));
  cells[kDayNight] = Cell::text(std::string(played != nullptr ? day_night(played->time)
                                            : game.night      ? "Night"
                                                              : "Day"));
  cells[kStatus] = Cell::text(std::string(status_of(line)));
  cells[kScheduledDate] = Cell::text(iso_date(game.month, game.day));
  if (line.kind == SeasonLine::Kind::not_as_scheduled && line.result != nullptr) {
    cells[kPlayedDate] = Cell::text(iso_date(line.result->month, line.result->day));
    cells[kPlayedGame] = game_of_day(*line.result);
    cells[kPlayedHomeAway] = Cell::text(std::string(home_away(line.result->home)));
  }
  if (played != nullptr) {
    cells[kGame] = game_of_day(*played);
    cells[kPlayedDate] = cells[kDate];
    cells[kPlayedGame] = cells[kGame];
    cells[kPlayedHomeAway] = cells[kHomeAway];
    cells[kResult] = Cell::text(played->won() ? "W" : "L");
    cells[kRuns] = Cell::number(played->runs);
    cells[kOpponentRuns] = Cell::number(played->opponent_runs);
    cells[kInnings] = Cell::number(played->innings);
    cells[kWins] = Cell::number(played->wins);
    cells[kLosses] = Cell::number(played->losses);
  }
  return cells;
}

std::string nickname_line(const Team& team, bool home, std::size_t opponent) {
  return std::string(team.nickname) + (home ? " vs " : " at ") +
         std::string(team_at(opponent).nickname);
}

void property(std::string& out, std::string_view name, std::string_view value) {
  out += ics_line(std::string(name) + ":" + std::string(value));
}

// The same on every run and machine, and unique: the date, the game (the doubleheader's and
// the teams, or the scheduled game) and the team whose calendar it is.
std::string uid(const Team& team, int month, int day, std::string_view game) {
  return ics_date(month, day) + "-" + std::string(game) + "-" + std::string(team.code) +
         "@gamedays";
}

}  // namespace

Table season_table(const Team& team) {
  Table table;
  table.columns.assign(kColumns.begin(), kColumns.end());
  const std::vector<SeasonLine> lines = season_lines(team);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    table.rows.push_back(record_of(team, lines[i], i + 1));
  }
  return table;
}

Table standings_table(int month, int day) {
  Table table;
  table.columns = {"date", "league", "division", "place", "tied",        "team_code",
                   "team", "wins",   "losses",   "pct",   "games_behind"};
  for (const std::string_view league : {"American", "National"}) {
    for (const std::string_view division : {"East", "West"}) {
      const std::vector<Standing> standings = standings_after(league, division, month, day);
      for (const Standing& s : standings) {
        const DivisionPlace place = place_in(standings, s.team);
        // ".574" as the pages show it is no JSON number.
        const std::string shown = winning_percentage(s.wins, s.losses);
        std::string pct = shown.starts_with('.') ? "0" : "";
        pct += shown;
        std::string behind = std::to_string(s.games_behind_halves / 2);
        if (s.games_behind_halves % 2 != 0) behind += ".5";
        table.rows.push_back({Cell::text(iso_date(month, day)), Cell::text(std::string(league)),
                              Cell::text(std::string(division)), Cell::number(place.place),
                              Cell::boolean(place.tied),
                              Cell::text(std::string(team_at(s.team).code)),
                              Cell::text(std::string(team_at(s.team).name)), Cell::number(s.wins),
                              Cell::number(s.losses), Cell::decimal(pct), Cell::decimal(behind)});
      }
    }
  }
  return table;
}

std::string calendar_of(const Team& team) {
  std::string out;
  property(out, "BEGIN", "VCALENDAR");
  property(out, "VERSION", "2.0");
  property(out, "PRODID", "-//GAMEDAYS//1991 season//EN");
  property(out, "CALSCALE", "GREGORIAN");
  property(out, "X-WR-CALNAME", ics_text(std::string(team.name) + " 1991"));
  property(out, "X-WR-CALDESC", ics_text(std::string(kRetrosheetNotice)));
  for (const SeasonLine& line : season_lines(team)) {
    const Game& game = *line.scheduled;
    const bool cancelled = line.kind == SeasonLine::Kind::not_as_scheduled;
    const Result* played = cancelled ? nullptr : line.result;
    const Date date = date_of(line);
    const bool home = played != nullptr ? played->home : game.home;
    const std::size_t opponent = played != nullptr ? played->opponent : game.opponent;
    const Team& park = park_team(team, home, opponent);
    std::string summary = nickname_line(team, home, opponent) + ": ";
    std::string description;
    std::string what;
    if (played != nullptr) {
      summary += result_text(*played);
      description = "Record after it: " + record_text(played->wins, played->losses) + ".";
      if (played->game_of_day != 0) {
        description += " Game " + std::to_string(played->game_of_day) + " of a doubleheader.";
      }
      if (!played->as_scheduled()) {
        description += line.kind == SeasonLine::Kind::extra &&
                               (played->month != game.month || played->day != game.day)
                           ? " Make-up of " + short_date(game.month, game.day) + "."
                           : " Moved from " +
                                 std::string(park_team(team, game.home, game.opponent).park) + ".";
      }
      const Team& visitor = home ? team_at(opponent) : team;
      const Team& host = home ? team : team_at(opponent);
      what = std::to_string(played->game_of_day) + "-" + std::string(visitor.code) + "-" +
             std::string(host.code);
    } else {
      const std::string note = season_line_text(line, false).substr(game_line(game).size() + 2);
      summary += note;
      description = note + ".";
      const Team& visitor = game.home ? team_at(game.opponent) : team;
      const Team& host = game.home ? team : team_at(game.opponent);
      what = "scheduled-" + std::string(visitor.code) + "-" + std::string(host.code);
    }
    property(out, "BEGIN", "VEVENT");
    property(out, "UID", uid(team, date.month, date.day, what));
    property(out, "DTSTAMP", kCalendarStamp);
    property(out, "DTSTART;VALUE=DATE", ics_date(date.month, date.day));
    property(out, "DTEND;VALUE=DATE", ics_next_date(date.month, date.day));
    property(out, "SUMMARY", ics_text(summary));
    property(out, "LOCATION", ics_text(std::string(park.park) + ", " + std::string(park.city)));
    property(out, "DESCRIPTION", ics_text(description));
    property(out, "TRANSP", "TRANSPARENT");
    if (cancelled) property(out, "STATUS", "CANCELLED");
    property(out, "END", "VEVENT");
  }
  property(out, "END", "VCALENDAR");
  return out;
}

}  // namespace gd::teams
