/*
 * Flattens a team's 1991 season into tables of cells and into an iCalendar text, and the standings
 * on a date into a table of their own. Records and calendar events both start from season_lines(),
 * one for each line, and then add the team's postseason games, which have no schedule entry behind
 * them. Rows are filled by column index: add_where() sets the date, opponent and park, add_game()
 * the score and pitchers, and the callers the rest. A game not played as scheduled but played
 * elsewhere or later gives two entries, one at its scheduled date without a score and one where it
 * was played.
 */
#include "teams/season_records.h"

#include <array>
#include <vector>

#include "teams/game_page.h"
#include "teams/postseason_page.h"
#include "teams/season.h"
#include "teams/season_lines.h"
#include "teams/standings.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

// The fields of a season record, in their order (the manual page and the README name them).
// clang-format off
enum Column : std::size_t {
  // These values index both a row's cells and kColumns, so a new field goes at the same position
  // in both lists, before kColumnCount. A name left out of kColumns still compiles: the array's
  // last name is then empty and the names after the gap sit over the wrong cells.
  kLine, kDate, kWeekday, kHomeAway, kOpponentCode, kOpponent, kParkId, kPark, kCity,
  kDayNight, kStatus, kGame, kScheduledDate, kPlayedDate, kPlayedGame, kPlayedHomeAway,
  kResult, kRuns, kOpponentRuns, kInnings, kWins, kLosses, kAttendance, kMinutes,
  kWinningPitcher, kLosingPitcher, kSavingPitcher, kSeries, kSeriesGame, kColumnCount,
};
// clang-format on
constexpr std::array<std::string_view, kColumnCount> kColumns = {
    "line",
    "date",
    "weekday",
    "home_away",
    "opponent_code",
    "opponent",
    "park_id",
    "park",
    "city",
    "day_night",
    "status",
    "game",
    "scheduled_date",
    "played_date",
    "played_game",
    "played_home_away",
    "result",
    "runs",
    "opponent_runs",
    "innings",
    "wins",
    "losses",
    "attendance",
    "minutes",
    "winning_pitcher",
    "losing_pitcher",
    "saving_pitcher",
    "series",
    "series_game",
};

// One game's record (--game) adds its line score and box, the visitors' then the home team's,
// and who protested it.
constexpr std::array<std::string_view, 27> kGameColumns = {
    "visitor_code",      "visitor_line_score", "visitor_runs",       "visitor_hits",
    "visitor_errors",    "visitor_at_bats",    "visitor_doubles",    "visitor_triples",
    "visitor_home_runs", "visitor_walks",      "visitor_strikeouts", "visitor_left_on_base",
    "visitor_starter",   "home_code",          "home_line_score",    "home_runs",
    "home_hits",         "home_errors",        "home_at_bats",       "home_doubles",
    "home_triples",      "home_home_runs",     "home_walks",         "home_strikeouts",
    "home_left_on_base", "home_starter",       "protested_by",
};

const Team& team_at(std::size_t index) { return teams()[index]; }

std::string_view home_away(bool home) { return home ? "home" : "away"; }
// A time that is neither 'D' nor 'N' gives an empty string, not a guess from the schedule.
std::string_view day_night(char time) { return time == 'N' ? "Night" : time == 'D' ? "Day" : ""; }

// The park a game is at: the home team's.
const Team& park_team(const Team& team, bool home, std::size_t opponent) {
  // The side is passed in and not read from the schedule, so that a game moved to the other park
  // gets the park it was played at.
  return home ? team : team_at(opponent);
}

// What became of a line's game, in the records' words.
std::string_view status_of(const SeasonLine& line) {
  // The two lines of one rescheduled game get matching words. A game of Apr 8 played on Jul 5
  // reads "postponed" on the Apr 8 line and "make-up" on the Jul 5 line; one played on its date at
  // the other park reads "moved" and "moved game".
  if (line.kind == SeasonLine::Kind::played) return "played";
  const Game& game = *line.scheduled;
  if (line.kind == SeasonLine::Kind::not_as_scheduled) {
    if (line.result == nullptr) return "not played";
    const bool same_date = line.result->month == game.month && line.result->day == game.day;
    return same_date ? "moved" : "postponed";
  }
  // An extra line has a result in any case, since season_lines() adds one just where the game was
  // played, so no null test is needed here.
  const bool same_date = line.result->month == game.month && line.result->day == game.day;
  return same_date ? "moved game" : "make-up";
}

// 0 means the day's single game, which leaves the cell without a value; 1 and 2 are a
// doubleheader's games.
Cell game_of_day(int game) { return game == 0 ? Cell::none() : Cell::number(game); }
Cell pitcher_cell(std::uint16_t pitcher) {
  // kNoPitcher is no index into pitchers(), so it has to be caught before the name is looked up.
  return pitcher == kNoPitcher ? Cell::none() : Cell::text(std::string(pitcher_name(pitcher)));
}

// The fields every game played has, from the game log's line, seen from `team`'s side.
void add_game(std::vector<Cell>& cells, const PlayedGame& g, std::size_t team) {
  // A team that is not the home team is taken for the visitor, so `team` must be one of the game's
  // two. With a log line of visitors 3, home 5, the home team's row gets "W", 5 and 3, the
  // visitors' row "L", 3 and 5.
  const bool home = g.home == team;
  const int runs = home ? g.home_runs : g.visitor_runs;
  const int opponent_runs = home ? g.visitor_runs : g.home_runs;
  cells[kResult] = Cell::text(runs > opponent_runs ? "W" : "L");
  cells[kRuns] = Cell::number(runs);
  cells[kOpponentRuns] = Cell::number(opponent_runs);
  cells[kInnings] = Cell::number(g.innings);
  // The game log counts a doubleheader's crowd once, on its second game, and gives the first 0.
  cells[kAttendance] = g.attendance <= 0 ? Cell::none() : Cell::number(g.attendance);
  // The log's 0 stands for a time not known and must not show up as a game of no minutes.
  cells[kMinutes] = g.minutes == 0 ? Cell::none() : Cell::number(g.minutes);
  cells[kWinningPitcher] = pitcher_cell(g.winner);
  cells[kLosingPitcher] = pitcher_cell(g.loser);
  cells[kSavingPitcher] = pitcher_cell(g.saver);
}

// A record's line number, and when, against whom and where.
struct Where {
  // Counted from 1 through the whole season table, the postseason's rows included.
  std::size_t number;
  Date date;
  int weekday;
  bool home;
  std::size_t opponent;
  // Held by reference, so the Team must outlive the Where; the callers build one just for the call
  // to add_where().
  const Team& park;
};
void add_where(std::vector<Cell>& cells, const Where& where) {
  cells[kLine] = Cell::number(static_cast<long>(where.number));
  cells[kDate] = Cell::text(iso_date(where.date.month, where.date.day));
  cells[kWeekday] = Cell::text(std::string(kWeekdays[static_cast<std::size_t>(where.weekday) % 7]));
  cells[kHomeAway] = Cell::text(std::string(home_away(where.home)));
  cells[kOpponentCode] = Cell::text(std::string(team_at(where.opponent).code));
  cells[kOpponent] = Cell::text(std::string(team_at(where.opponent).name));
  cells[kParkId] = Cell::text(std::string(where.park.park_id));
  cells[kPark] = Cell::text(std::string(where.park.park));
  cells[kCity] = Cell::text(std::string(where.park.city));
}

// Starts from a full row of default cells and fills in what the line has. The series columns stay
// as they are here, because they belong to the postseason rows.
std::vector<Cell> record_of(const Team& team, const SeasonLine& line, std::size_t number) {
  std::vector<Cell> cells(kColumnCount);
  const bool extra = line.kind == SeasonLine::Kind::extra;
  const Game& game = *line.scheduled;
  // Null for a line not played as scheduled even when the game was played later: its score and the
  // record after it go on the extra line alone, so that adding up the rows counts a game once.
  const Result* played = line.kind == SeasonLine::Kind::not_as_scheduled ? nullptr : line.result;
  // An extra line stands at the date and park of the game played, the other two kinds at the
  // schedule's. The same choice is made for the side, the opponent and the weekday, so that the
  // fields of a row agree.
  const int month = extra ? played->month : game.month;
  const int day = extra ? played->day : game.day;
  const bool home = extra ? played->home : game.home;
  const std::size_t opponent = extra ? played->opponent : game.opponent;
  add_where(cells, {number,
                    {month, day},
                    extra ? played->weekday : game.weekday,
                    home,
                    opponent,
                    park_team(team, home, opponent)});
  // A game played goes by the log's time even when that is not known, and the cell's text is then
  // empty; the schedule's word is used just for a line without a game on it.
  cells[kDayNight] = Cell::text(std::string(played != nullptr ? day_night(played->time)
                                            : game.night      ? "Night"
                                                              : "Day"));
  cells[kStatus] = Cell::text(std::string(status_of(line)));
  cells[kScheduledDate] = Cell::text(iso_date(game.month, game.day));
  // The scheduled line points to where its game went. For a game of Apr 8 made up as the first
  // game on Jul 5, the played date is Jul 5 and the played game 1, while the row's own date stays
  // Apr 8.
  if (line.kind == SeasonLine::Kind::not_as_scheduled && line.result != nullptr) {
    cells[kPlayedDate] = Cell::text(iso_date(line.result->month, line.result->day));
    cells[kPlayedGame] = game_of_day(line.result->game_of_day);
    cells[kPlayedHomeAway] = Cell::text(std::string(home_away(line.result->home)));
  }
  if (played != nullptr) {
    cells[kGame] = game_of_day(played->game_of_day);
    // On a played or an extra line the row's own date and side are those of the game, so the cells
    // are copied. This needs add_where() and the kGame cell above to have been filled first.
    cells[kPlayedDate] = cells[kDate];
    cells[kPlayedGame] = cells[kGame];
    cells[kPlayedHomeAway] = cells[kHomeAway];
    add_game(cells, games_played()[played->game], league::index_of_team(team));
    cells[kWins] = Cell::number(played->wins);
    cells[kLosses] = Cell::number(played->losses);
  }
  return cells;
}

// The team's wins and losses in its series through the postseason game `index`.
struct SeriesRecord {
  int wins = 0;
  int losses = 0;
};
// The round of game `index` picks the series, and the scan takes in that game itself, so the
// record is the one after it: a team that lost game 1 and won game 2 stands at 1-1 on game 2. It
// relies on postseason_games() being in the order played.
SeriesRecord series_record(std::size_t team, std::size_t index) {
  SeriesRecord record;
  const std::string_view round = series_game(index).round;
  for (std::size_t i = 0; i <= index; ++i) {
    const PlayedGame& g = postseason_games()[i];
    if (series_game(i).round != round || (g.home != team && g.visitor != team)) continue;
    // The conditional below yields one of the two counters itself, not a copy, and the increment
    // then applies to it.
    const bool home = g.home == team;
    ((home ? g.home_runs > g.visitor_runs : g.visitor_runs > g.home_runs) ? record.wins
                                                                          : record.losses)++;
  }
  return record;
}

// The counterpart of record_of() for a game with no SeasonLine. The wins and losses are those of
// the series so far, not of the season, and the game-of-day cells are left unset.
std::vector<Cell> postseason_record_of(const Team& team, std::size_t index, std::size_t number) {
  std::vector<Cell> cells(kColumnCount);
  const std::size_t self = league::index_of_team(team);
  const PlayedGame& g = postseason_games()[index];
  const bool home = g.home == self;
  const std::size_t opponent = home ? g.visitor : g.home;
  // The park is that of the log's home team, which holds from either side.
  add_where(cells, {number, {g.month, g.day}, g.weekday, home, opponent, team_at(g.home)});
  cells[kDayNight] = Cell::text(std::string(day_night(g.time)));
  cells[kStatus] = Cell::text("postseason");
  // The postseason has no separate schedule here, so the scheduled and the played date are both
  // copied from the row's date, which add_where() must have set.
  cells[kScheduledDate] = cells[kDate];
  cells[kPlayedDate] = cells[kDate];
  cells[kPlayedHomeAway] = cells[kHomeAway];
  add_game(cells, g, self);
  const SeriesRecord record = series_record(self, index);
  cells[kWins] = Cell::number(record.wins);
  cells[kLosses] = Cell::number(record.losses);
  cells[kSeries] = Cell::text(std::string(series_game(index).round));
  cells[kSeriesGame] = Cell::number(series_game(index).number);
  return cells;
}

std::string nickname_line(const Team& team, bool home, std::size_t opponent) {
  return std::string(team.nickname) + (home ? " vs " : " at ") +
         std::string(team_at(opponent).nickname);
}

// The value goes in as it is given. Free text has to pass through ics_text() first, as the
// summary, location and description do; dates and fixed words need no escaping. The name may carry
// parameters, as in "DTSTART;VALUE=DATE".
void property(std::string& out, std::string_view name, std::string_view value) {
  out += ics_line(std::string(name) + ":" + std::string(value));
}

// The same on every run and machine, and unique: the date, the game (the doubleheader's and
// the teams, or the scheduled game) and the team whose calendar it is.
std::string uid(const Team& team, int month, int day, std::string_view game) {
  // The team's code at the end keeps the two clubs' events for one game apart when both calendars
  // are loaded together.
  return ics_date(month, day) + "-" + std::string(game) + "-" + std::string(team.code) +
         "@gamedays";
}

// "W Jack McDowell (1-0), L Jeff Ballard (0-1), S Gregg Olson (0-0, 1 save). Attendance
// 50,213. Time 2:35."
std::string pitchers_and_crowd(std::span<const PlayedGame> games, std::size_t index) {
  // `index` must belong to the span given, since the pitchers' records are counted over that same
  // span through this game. Passing postseason_games() therefore gives postseason records that
  // start again from 0-0.
  const PlayedGame& g = games[index];
  const auto pitcher = [&](std::string_view mark, std::uint16_t who) {
    const PitcherRecord record = pitcher_record(games, index, who);
    std::string text = std::string(mark) + " " + std::string(pitcher_name(who)) + " (" +
                       record_text(record.wins, record.losses);
    // Saves are named just when there are some: a first save reads "(0-0, 1 save)", a pitcher
    // without one "(1-0)". The closing bracket is added last for both.
    if (record.saves > 0) {
      text += ", " + std::to_string(record.saves) + (record.saves == 1 ? " save" : " saves");
    }
    return text + ")";
  };
  // Starts with a blank because the callers append it to a finished sentence. The winner and the
  // loser are looked up without a test; the saver alone may be kNoPitcher.
  std::string text = " " + pitcher("W", g.winner) + ", " + pitcher("L", g.loser);
  if (g.saver != kNoPitcher) text += ", " + pitcher("S", g.saver);
  text += ".";
  // Leaves out both -1, not known, and 0, the log's figure for a doubleheader's first game.
  if (g.attendance > 0) {
    text += " Attendance " + with_thousands(static_cast<unsigned long>(g.attendance)) + ".";
  }
  if (g.minutes != 0) text += " Time " + time_of_game(g.minutes) + ".";
  return text;
}

// Holds plain text: add_event() does the escaping, so the builders must not. They must set `park`,
// which add_event() follows without a null test.
struct Event {
  std::string uid;
  int month = 0;
  int day = 0;
  std::string summary;
  const Team* park = nullptr;
  std::string description;
  bool cancelled = false;
};

void add_event(std::string& out, const Event& event) {
  property(out, "BEGIN", "VEVENT");
  property(out, "UID", event.uid);
  // The stamp is a constant and not the clock's time, which keeps the output the same from run to
  // run.
  property(out, "DTSTAMP", kCalendarStamp);
  property(out, "DTSTART;VALUE=DATE", ics_date(event.month, event.day));
  // iCalendar's end date is exclusive, so an all-day event on Apr 8 has to end on Apr 9.
  property(out, "DTEND;VALUE=DATE", ics_next_date(event.month, event.day));
  property(out, "SUMMARY", ics_text(event.summary));
  property(out, "LOCATION",
           ics_text(std::string(event.park->park) + ", " + std::string(event.park->city)));
  property(out, "DESCRIPTION", ics_text(event.description));
  // Transparent events do not mark the day as busy in the reader's calendar.
  property(out, "TRANSP", "TRANSPARENT");
  if (event.cancelled) property(out, "STATUS", "CANCELLED");
  property(out, "END", "VEVENT");
}

std::string game_code(int game_of_day, const Team& visitor, const Team& home) {
  return std::to_string(game_of_day) + "-" + std::string(visitor.code) + "-" +
         std::string(home.code);
}

Event season_event(const Team& team, const SeasonLine& line) {
  const Game& game = *line.scheduled;
  Event event;
  // A scheduled game that did not take place as planned stays in the calendar at its old date,
  // marked as cancelled; if it was played after all, its extra line makes a second event at that
  // date.
  event.cancelled = line.kind == SeasonLine::Kind::not_as_scheduled;
  const Result* played = event.cancelled ? nullptr : line.result;
  const Date date = date_of(line);
  event.month = date.month;
  event.day = date.day;
  const bool home = played != nullptr ? played->home : game.home;
  const std::size_t opponent = played != nullptr ? played->opponent : game.opponent;
  event.park = &park_team(team, home, opponent);
  // The UID names the visitors first whichever team's calendar this is, so the two sides are put
  // back into the log's order here.
  const Team& visitor = home ? team_at(opponent) : team;
  const Team& host = home ? team : team_at(opponent);
  event.summary = nickname_line(team, home, opponent) + ": ";
  if (played == nullptr) {
    // For such a line the text is game_line(), two blanks and then the note, so skipping 43 + 2
    // characters leaves, say, "Postponed to Jul 5 (1)". A change to that separator in
    // season_line_text() must be made here too.
    const std::string note = season_line_text(line, false).substr(game_line(game).size() + 2);
    event.summary += note;
    event.description = note + ".";
    // The word "scheduled" takes the place of the game of the day, so this event cannot share a
    // UID with a game the same teams did play on that date.
    event.uid = uid(team, date.month, date.day,
                    "scheduled-" + std::string(visitor.code) + "-" + std::string(host.code));
    return event;
  }
  event.summary += result_text(*played);
  event.description = "Record after it " + record_text(played->wins, played->losses) + ".";
  if (played->game_of_day != 0) {
    event.description += " Game " + std::to_string(played->game_of_day) + " of a doubleheader.";
  }
  // Just the extra lines get here. The park a moved game came from is found with the schedule's
  // side, `game.home`, as `home` already holds the side it was played on.
  if (!played->as_scheduled()) {
    const bool same_date = played->month == game.month && played->day == game.day;
    event.description +=
        same_date
            ? " Moved from " + std::string(park_team(team, game.home, game.opponent).park) + "."
            : " Make-up of " + short_date(game.month, game.day) + ".";
  }
  event.description += pitchers_and_crowd(games_played(), played->game);
  event.uid = uid(team, date.month, date.day, game_code(played->game_of_day, visitor, host));
  return event;
}

// Works from the log's line directly: without a Result, the score and the innings are put together
// here in the form result_text() gives, as in "L 2-3 (10)".
Event postseason_event(const Team& team, std::size_t index) {
  const std::size_t self = league::index_of_team(team);
  const PlayedGame& g = postseason_games()[index];
  const bool home = g.home == self;
  const std::size_t opponent = home ? g.visitor : g.home;
  const int runs = home ? g.home_runs : g.visitor_runs;
  const int opponent_runs = home ? g.visitor_runs : g.home_runs;
  Event event;
  event.month = g.month;
  event.day = g.day;
  event.park = &team_at(g.home);
  event.summary = nickname_line(team, home, opponent) + ": " +
                  (runs > opponent_runs ? "W " : "L ") + record_text(runs, opponent_runs);
  if (g.innings != 9) event.summary += " (" + std::to_string(g.innings) + ")";
  const SeriesGame series = series_game(index);
  const SeriesRecord record = series_record(self, index);
  event.description = std::string(series.round) + ", game " + std::to_string(series.number) +
                      ". Series " + record_text(record.wins, record.losses) + "." +
                      pitchers_and_crowd(postseason_games(), index);
  event.uid =
      uid(team, g.month, g.day, game_code(g.game_of_day, team_at(g.visitor), team_at(g.home)));
  return event;
}

}  // namespace

Table season_table(const Team& team) {
  Table table;
  table.columns.assign(kColumns.begin(), kColumns.end());
  const std::vector<SeasonLine> lines = season_lines(team);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    table.rows.push_back(record_of(team, lines[i], i + 1));
  }
  for (const std::size_t index : postseason_games_of(team)) {
    table.rows.push_back(postseason_record_of(team, index, table.rows.size() + 1));
  }
  return table;
}

Table postseason_table(const Team& team) {
  Table table = season_table(team);
  std::erase_if(table.rows,
                [](const std::vector<Cell>& row) { return row[kStatus].value != "postseason"; });
  return table;
}

Table game_table(const Team& team, const SeasonLine& line, std::size_t number) {
  Table table;
  table.columns.assign(kColumns.begin(), kColumns.end());
  table.columns.insert(table.columns.end(), kGameColumns.begin(), kGameColumns.end());
  std::vector<Cell> row = record_of(team, line, number);
  // Widens the row to the full set of columns before the box is known, so that a line without a
  // game still has as many cells as there are columns.
  row.resize(table.columns.size());
  if (const std::optional<GameRef> ref = game_of(line)) {
    const PlayedGame& g = played_game(*ref);
    // The box begins right after the 29 shared columns. Each call of `side` writes 13 cells and
    // moves `column` on: the visitors fill 29 to 41, the home team 42 to 54, and the protest lands
    // on 55, the last. The list inside must keep the order of kGameColumns.
    std::size_t column = kColumnCount;
    const auto side = [&](std::size_t who, std::string_view line_score, const BoxTotals& box,
                          int runs, std::uint16_t starter) {
      // The elements of a braced list are const, so each is copied into `cell` before it can be
      // moved into the row.
      for (Cell cell :
           {Cell::text(std::string(team_at(who).code)), Cell::text(std::string(line_score)),
            Cell::number(runs), Cell::number(box.hits), Cell::number(box.errors),
            Cell::number(box.at_bats), Cell::number(box.doubles), Cell::number(box.triples),
            Cell::number(box.home_runs), Cell::number(box.walks), Cell::number(box.strikeouts),
            Cell::number(box.left_on_base), pitcher_cell(starter)}) {
        row[column++] = std::move(cell);
      }
    };
    side(g.visitor, visitor_line_score(g), g.visitor_totals, g.visitor_runs, g.visiting_starter);
    side(g.home, home_line_score(g), g.home_totals, g.home_runs, g.home_starter);
    row[column] =
        g.protest == '-' ? Cell::none() : Cell::text(g.protest == 'V' ? "visitors" : "home");
  }
  table.rows.push_back(std::move(row));
  return table;
}

Table standings_table(int month, int day) {
  Table table;
  // The cells are pushed by position further down, so these names and that list must keep the same
  // order.
  table.columns = {"date", "league", "division", "place", "tied",        "team_code",
                   "team", "wins",   "losses",   "pct",   "games_behind"};
  for (const std::string_view league : {"American", "National"}) {
    for (const std::string_view division : {"East", "West"}) {
      const std::vector<Standing> standings = standings_after(league, division, month, day);
      for (const Standing& s : standings) {
        const DivisionPlace place = place_in(standings, s.team);
        // ".574" as the pages show it is no JSON number.
        const std::string shown = winning_percentage(s.wins, s.losses);
        // Gives ".574" a leading zero, "0.574", and leaves "1.000" as it is.
        std::string pct = shown.starts_with('.') ? "0" : "";
        pct += shown;
        // Games behind are counted in halves to stay whole numbers: 7 becomes "3.5", 4 becomes "2"
        // and a leader's 0 stays "0".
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
  // The sources' notices go wherever their data goes.
  property(out, "X-WR-CALDESC",
           ics_text(std::string(kRetrosheetNotice) + "\n" + std::string(kDatabankNotice)));
  // Cancelled dates and make-ups each become an event. All events have to come between the
  // calendar's BEGIN and END, after its own properties.
  for (const SeasonLine& line : season_lines(team)) add_event(out, season_event(team, line));
  for (const std::size_t index : postseason_games_of(team)) {
    add_event(out, postseason_event(team, index));
  }
  property(out, "END", "VCALENDAR");
  return out;
}

}  // namespace gd::teams
