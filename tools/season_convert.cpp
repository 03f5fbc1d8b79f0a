// season_convert: turns Retrosheet's 1991 game log and the Baseball Databank's 1991 tables
// (teams/data/source/season1991/) into teams/data/season1991.txt, joined to the original
// schedule (teams/data/schedule1991.txt):
//
//   season_convert teams/data/source/season1991 teams/data/schedule1991.txt
//                  teams/data/award_teams.txt teams/data/season1991.txt
//
// Run by hand when the sources change; the build reads only the data file it writes. It
// refuses the sources, and leaves the output untouched, when they fail the checks the data's
// own scripts make: check_gamelog.py (every line's 31 fields, line scores that add up to the
// scores, each team's game numbers 1..G without a gap, each team's G, W, L, R, RA and home
// attendance equal to the Databank's), check_box.py (a box line for each game, in its order,
// whose putouts add up to the game's outs, each team's box-score proof, each team's season sums
// equal to the Databank's but for the sums the script knows to differ) and check_postseason.py
// (line scores, innings, game numbers, series results, box-score proofs), or the data file's
// checks (tools/season_format.h).
//
// Each played game is tied to the scheduled game it was (tools/schedule_join.h); the scheduled
// games left are the ones never played.

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "league/team_table.h"
#include "tools/schedule_format.h"
#include "tools/schedule_join.h"
#include "tools/season_format.h"

namespace {

namespace tools = gd::tools;

constexpr std::string_view kUsage =
    "usage: season_convert SOURCE_DIR SCHEDULE_DATA_FILE AWARD_TEAMS_FILE SEASON_DATA_FILE\n";
constexpr std::size_t kGameLogFields = 31;
constexpr std::size_t kPostseasonFields = 161;
// A box line: the key (date, game of the day, visitor, home), then 28 fields a team.
constexpr std::size_t kBoxKeyFields = 4;
constexpr std::size_t kBoxTeamFields = 28;
// The box fields of a team, counted from its first (at-bats).
enum BoxField : std::size_t {
  kAB = 0,
  kH = 1,
  k2B = 2,
  k3B = 3,
  kHR = 4,
  kSH = 6,
  kSF = 7,
  kHBP = 8,
  kBB = 9,
  kSO = 11,
  kSB = 12,
  kCS = 13,
  kCI = 15,
  kLOB = 16,
  kTER = 19,
  kPO = 22,
  kE = 24,
  kDP = 26
};
// In the full game log line (the postseason's), the visitor's box fields start here.
constexpr std::size_t kFullLogVisitorBox = 21;

// Thrown where going on makes no sense, and caught in main, which prints it and returns 1. Faults
// that leave the rest readable go into a list of problems instead, so that one run can report
// many.
struct Failure {
  std::string what;
};

// Binary mode hands the bytes over as they are, so a CR before a line feed survives to be taken
// off in lines_of.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The views point into the caller's text, which must outlive them; this is why callers hold the
// file's text in a named variable. Blank lines are dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    // A last line without a line feed must not step past the end: for "a\nb" the first round
    // removes 2 characters, the second min(2, 1) = 1, and the loop ends.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// A CSV table with a header line, its cells kept as strings.
class Table {
 public:
  // Rows are looked up by header name, so the order of the columns in the CSV file does not
  // matter. With a year column given, just the rows of 1991 are kept, and a row number then means
  // a place among those, not a line of the file.
  Table(const std::string& path, std::string_view only_year_column = {}) : path_(path) {
    const std::string text = read_file(path);
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.empty()) throw Failure{path + ": empty"};
    const auto header = fields(lines.front(), 1);
    for (std::size_t i = 0; i < header.size(); ++i) columns_[header[i]] = i;
    for (std::size_t n = 1; n < lines.size(); ++n) {
      auto row = fields(lines[n], n + 1);
      if (row.size() != header.size())
        throw Failure{path + ":" + std::to_string(n + 1) + ": " + std::to_string(row.size()) +
                      " fields, the header has " + std::to_string(header.size())};
      rows_.push_back(std::move(row));
    }
    if (!only_year_column.empty()) {
      // The filter runs after every row has been split and counted, so a malformed row of another
      // year stops the conversion too.
      std::erase_if(rows_,
                    [&](const auto& row) { return row[column(only_year_column)] != "1991"; });
    }
  }
  std::size_t size() const { return rows_.size(); }
  // The row must be below size(), which is not checked here; an unknown column name throws
  // Failure. The reference stays good as long as the table does.
  const std::string& at(std::size_t row, std::string_view name) const {
    return rows_[row][column(name)];
  }
  // The whole cell must be digits: an empty cell, a sign or a decimal point throws Failure rather
  // than counting as zero.
  int number(std::size_t row, std::string_view name) const {
    const auto value = tools::parse_number(at(row, name), 0, 99999999);
    if (!value)
      throw Failure{path_ + ": " + std::string(name) + " \"" + at(row, name) +
                    "\" is not a number"};
    return *value;
  }

 private:
  std::size_t column(std::string_view name) const {
    const auto found = columns_.find(std::string(name));
    if (found == columns_.end()) throw Failure{path_ + ": no column " + std::string(name)};
    return found->second;
  }
  // The split gives views into the line, and the constructor's text is gone once it returns, so
  // the cells are copied into strings here.
  std::vector<std::string> fields(std::string_view line, std::size_t number) const {
    std::string error;
    const auto split = tools::split_csv_line(line, error);
    if (!split) throw Failure{path_ + ":" + std::to_string(number) + ": " + error};
    return {split->begin(), split->end()};
  }
  std::string path_;
  std::map<std::string, std::size_t> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// Bytes above 126 fail whichever way char is signed: as negative values they fall below 32, as
// positive ones they exceed 126. Accented letters in UTF-8 are therefore refused.
bool is_printable(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= 32 && c <= 126 && c != '|'; });
}

// The runs of a line score ("00(10)000000"; "x" where the home team did not bat) and its
// number of innings.
struct LineScore {
  int runs = 0;
  int innings = 0;
};
// Works through one character, or one bracketed number, per inning. "00(10)000000" gives 0, 0, 10
// and six more zeros: 10 runs in 9 innings. Anything else throws Failure with `where` in front.
LineScore read_line_score(std::string_view text, const std::string& where) {
  LineScore score;
  for (std::size_t i = 0; i < text.size(); ++i, ++score.innings) {
    // The loop header still steps both counters, so an "x" adds an inning without adding runs.
    if (text[i] == 'x') continue;
    if (text[i] == '(') {
      // Two or more digits in brackets are one inning. A missing ")" is turned into nullopt before
      // the substring is cut, and so ends in the same Failure as a bad number.
      const std::size_t close = text.find(')', i);
      const auto runs = close == std::string_view::npos
                            ? std::nullopt
                            : tools::parse_number(text.substr(i + 1, close - i - 1), 0, 99);
      if (!runs) throw Failure{where + ": bad line score \"" + std::string(text) + "\""};
      score.runs += *runs;
      // Leaves i on the ")", and the loop's own step then moves past it, counting the bracket as
      // one inning.
      i = close;
    } else if (text[i] >= '0' && text[i] <= '9') {
      score.runs += text[i] - '0';
    } else {
      throw Failure{where + ": bad line score \"" + std::string(text) + "\""};
    }
  }
  return score;
}

struct LoggedGame {
  tools::PlayedGame game;
  int outs = 0;
  std::string park;  // Retrosheet's id
  // Each team's 28 box fields, visitor first.
  std::array<std::array<int, kBoxTeamFields>, 2> box{};
};

// The pitchers named in the game logs, by Retrosheet id.
using PitcherNames = std::map<std::string, std::string>;

void name_pitcher(PitcherNames& names, const std::string& id, const std::string& name,
                  const std::string& where, std::vector<std::string>& problems) {
  if (id.empty()) return;
  const auto [at, added] = names.emplace(id, name);
  if (!added && at->second != name)
    problems.push_back(where + ": " + id + " is \"" + name + "\" and \"" + at->second + "\"");
  if (!is_printable(name)) problems.push_back(where + ": pitcher's name is not plain text");
}

// The fields of a game log line from the date (index 0) on, as the regular season's 31-field
// copy and the postseason's full lines share them up to the starters.
tools::PlayedGame read_logged_game(const std::vector<std::string_view>& r, const std::string& where,
                                   int most_games, std::vector<std::string>& problems) {
  tools::PlayedGame g;
  const auto month =
      r[0].size() == 8 ? tools::parse_number(r[0].substr(4, 2), 1, 12) : std::nullopt;
  const auto day = r[0].size() == 8 ? tools::parse_number(r[0].substr(6, 2), 1, 31) : std::nullopt;
  if (!month || !day || r[0].substr(0, 4) != "1991") throw Failure{where + ": bad date"};
  const auto weekday = tools::weekday_in_season_year(*month, *day);
  if (!weekday || tools::weekday_name(*weekday) != r[2])
    throw Failure{where + ": weekday is not the date's"};
  g.month = static_cast<std::uint8_t>(*month);
  g.day = static_cast<std::uint8_t>(*day);
  const auto game_of_day = tools::parse_number(r[1], 0, 2);
  if (!game_of_day) throw Failure{where + ": bad game of the day"};
  g.game_of_day = static_cast<std::uint8_t>(*game_of_day);
  g.visitor = std::string(r[3]);
  g.home = std::string(r[6]);
  if (!tools::is_known_team(g.visitor) || !tools::is_known_team(g.home))
    throw Failure{where + ": unknown team"};
  const auto visitor_number = tools::parse_number(r[5], 1, most_games);
  const auto home_number = tools::parse_number(r[8], 1, most_games);
  const auto visitor_runs = tools::parse_number(r[9], 0, 99);
  const auto home_runs = tools::parse_number(r[10], 0, 99);
  if (!visitor_number || !home_number || !visitor_runs || !home_runs)
    throw Failure{where + ": bad number"};
  g.visitor_number = *visitor_number;
  g.home_number = *home_number;
  g.visitor_runs = *visitor_runs;
  g.home_runs = *home_runs;
  const LineScore visitors = read_line_score(r[19], where);
  const LineScore home = read_line_score(r[20], where);
  if (visitors.runs != g.visitor_runs || home.runs != g.home_runs)
    problems.push_back(where + ": line score does not add up");
  g.innings = visitors.innings;
  g.time = r[12] == "D" ? 'D' : r[12] == "N" ? 'N' : '-';
  if (!r[17].empty()) {
    const auto attendance = tools::parse_number(r[17], 0, 999999);
    if (!attendance) throw Failure{where + ": bad attendance"};
    g.attendance = *attendance;
  }
  tools::GameDetail& d = g.detail;
  d.visitor_line = std::string(r[19]);
  d.home_line = std::string(r[20]);
  if (!r[18].empty()) {
    const auto minutes = tools::parse_number(r[18], 1, 999);
    if (!minutes) throw Failure{where + ": bad time of game"};
    d.minutes = *minutes;
  }
  d.protest = r[15].empty() ? '-' : r[15] == "V" ? 'V' : r[15] == "H" ? 'H' : '?';
  if (d.protest == '?') problems.push_back(where + ": protest neither V nor H");
  d.winner = std::string(r[21]);
  d.loser = std::string(r[23]);
  d.saver = std::string(r[25]);
  d.visiting_starter = std::string(r[27]);
  d.home_starter = std::string(r[29]);
  return g;
}

void name_pitchers(const std::vector<std::string_view>& r, const std::string& where,
                   PitcherNames& names, std::vector<std::string>& problems) {
  for (const std::size_t id : {21, 23, 25, 27, 29})
    name_pitcher(names, std::string(r[id]), std::string(r[id + 1]), where, problems);
}

// The outs of a game, its length as the log gives it.
int outs_of(std::string_view field, const std::string& where) {
  const auto outs = tools::parse_number(field, 1, 999);
  if (!outs) throw Failure{where + ": bad length in outs"};
  return *outs;
}

tools::BoxTotals totals_of(const std::array<int, kBoxTeamFields>& b) {
  return {b[kAB], b[kH], b[k2B], b[k3B], b[kHR], b[kBB], b[kSO], b[kLOB], b[kE]};
}

// A game's box-score checks, as check_box.py and check_postseason.py make them: the putouts
// add up to its outs; each team's times at the plate are its runs, its men left on base and the
// other team's putouts.
void check_box(const LoggedGame& g, const std::string& where, std::vector<std::string>& problems) {
  const auto& [visitor, home] = g.box;
  if (visitor[kPO] + home[kPO] != g.outs)
    problems.push_back(where + ": putouts " + std::to_string(visitor[kPO]) + "+" +
                       std::to_string(home[kPO]) + ", length " + std::to_string(g.outs) + " outs");
  const auto proof = [&](const std::array<int, kBoxTeamFields>& b, int runs, int other_putouts) {
    if (b[kAB] + b[kBB] + b[kHBP] + b[kSH] + b[kSF] + b[kCI] != runs + b[kLOB] + other_putouts)
      problems.push_back(where + ": the box-score proof does not hold");
  };
  proof(visitor, g.game.visitor_runs, home[kPO]);
  proof(home, g.game.home_runs, visitor[kPO]);
  for (const auto* b : {&visitor, &home}) {
    if ((*b)[kH] < (*b)[k2B] + (*b)[k3B] + (*b)[kHR] || (*b)[kAB] < (*b)[kH])
      problems.push_back(where + ": more hits than at-bats, or extra-base hits than hits");
  }
}

std::array<int, kBoxTeamFields> box_fields(const std::vector<std::string_view>& r,
                                           std::size_t first, const std::string& where) {
  std::array<int, kBoxTeamFields> box{};
  for (std::size_t i = 0; i < kBoxTeamFields; ++i) {
    const auto value = tools::parse_number(r[first + i], 0, 9999);
    if (!value) throw Failure{where + ": a box field that is not a number"};
    box[i] = *value;
  }
  return box;
}

// Each line of a CSV file without a header, split into its fields, with its place "path:n"; a
// line of another number of fields is a problem and passed over.
template <typename Each>
void for_each_record(const std::string& path, std::size_t fields,
                     std::vector<std::string>& problems, Each each) {
  const std::string text = read_file(path);
  std::size_t number = 0;
  for (const std::string_view line : lines_of(text)) {
    const std::string where = path + ":" + std::to_string(++number);
    std::string error;
    const auto f = tools::split_csv_line(line, error);
    if (!f) throw Failure{std::string(where).append(": ").append(error)};
    if (f->size() != fields) {
      problems.push_back(where + ": " + std::to_string(f->size()) + " fields");
      continue;
    }
    each(*f, line, where);
  }
}

std::vector<LoggedGame> read_game_log(const std::string& path, PitcherNames& pitchers,
                                      std::vector<std::string>& problems) {
  std::vector<LoggedGame> games;
  std::map<std::string, std::string> seen;
  const auto read_line = [&](const auto& r, std::string_view line, const std::string& where) {
    // A line given twice the same is one game; twice differently, no game can be
    // trusted.
    std::string key;
    for (const std::size_t i : {0, 1, 2, 3, 6}) key.append(r[i]).append(",");
    if (const auto copy = seen.find(key); copy != seen.end()) {
      if (copy->second != line) problems.push_back(where + ": two different copies of a game");
      return;
    }
    seen[key] = std::string(line);
    name_pitchers(r, where, pitchers, problems);
    games.push_back({read_logged_game(r, where, tools::kGamesPerTeam, problems),
                     outs_of(r[11], where),
                     std::string(r[16]),
                     {}});
  };
  for_each_record(path, kGameLogFields, problems, read_line);
  return games;
}

// The box lines, one a game of `log` in its order, set into each game and checked.
void read_box_scores(const std::string& path, std::vector<LoggedGame>& log,
                     std::vector<std::string>& problems) {
  const std::string text = read_file(path);
  const std::vector<std::string_view> lines = lines_of(text);
  if (lines.size() != log.size()) {
    problems.push_back(path + ": " + std::to_string(lines.size()) + " box lines, " +
                       std::to_string(log.size()) + " games");
    return;
  }
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string where = path + ":" + std::to_string(n + 1);
    std::string error;
    const auto f = tools::split_csv_line(lines[n], error);
    if (!f) throw Failure{std::string(where).append(": ").append(error)};
    if (f->size() != kBoxKeyFields + 2 * kBoxTeamFields) {
      problems.push_back(where + ": " + std::to_string(f->size()) + " fields");
      continue;
    }
    LoggedGame& g = log[n];
    char key[32];
    std::snprintf(key, sizeof key, "1991%02u%02u,%u,%s,%s", unsigned{g.game.month},
                  unsigned{g.game.day}, unsigned{g.game.game_of_day}, g.game.visitor.c_str(),
                  g.game.home.c_str());
    const auto& r = *f;
    if (std::string(r[0]) + "," + std::string(r[1]) + "," + std::string(r[2]) + "," +
            std::string(r[3]) !=
        key) {
      problems.push_back(where + ": the box line of another game than " + key);
      continue;
    }
    g.box = {box_fields(r, kBoxKeyFields, where),
             box_fields(r, kBoxKeyFields + kBoxTeamFields, where)};
    check_box(g, where, problems);
    g.game.detail.visitor = totals_of(g.box[0]);
    g.game.detail.home = totals_of(g.box[1]);
  }
}

// Where Retrosheet's box scores and the official season totals differ by a run or a play, as
// check_box.py lists them: the Databank column, the team, the game log's sum, the Databank's.
struct KnownDifference {
  std::string_view column, team;
  int games, totals;
};
constexpr KnownDifference kKnownDifferences[] = {{"DP", "CAL", 157, 156},  {"DP", "HOU", 130, 129},
                                                 {"DP", "MIN", 160, 161},  {"DP", "SEA", 188, 187},
                                                 {"ER", "DET", 724, 726},  {"ER", "KCA", 638, 639},
                                                 {"AB", "MON", 5411, 5412}};
// Games keep the file's order, and the make-up pass of join_to_schedule counts on that being date
// order.
std::vector<tools::ScheduledGame> read_schedule(const std::string& path) {
  std::vector<tools::ScheduledGame> games;
  std::size_t number = 0;
  const std::string text = read_file(path);
  for (const std::string_view line : lines_of(text)) {
    // Comment lines are counted as well, so that a message points past the file's opening comment
    // block to the right place.
    ++number;
    if (tools::is_comment_line(line)) continue;
    const tools::ParsedLine parsed = tools::parse_data_line(line);
    if (!parsed.game) throw Failure{path + ":" + std::to_string(number) + ": " + parsed.error};
    games.push_back(*parsed.game);
  }
  return games;
}

// Ties each played game to its scheduled game (tools/schedule_join.h); the scheduled games no
// game took are returned.
std::vector<tools::UnplayedGame> join_to_schedule(
    std::vector<LoggedGame>& log, const std::vector<tools::ScheduledGame>& schedule) {
  std::vector<tools::PlayedGame> played;
  played.reserve(log.size());
  for (const LoggedGame& g : log) played.push_back(g.game);
  std::string error;
  auto unplayed = tools::join_to_schedule(played, schedule, error);
  if (!unplayed) throw Failure{error};
  for (std::size_t i = 0; i < log.size(); ++i) log[i].game = std::move(played[i]);
  return std::move(*unplayed);
}

// The Databank's tables, with its team ids read as Retrosheet's codes.
struct Databank {
  // The tables are cut to 1991 except parks and people, which are loaded whole. The lookups are
  // then built from them, so the tables must be loaded first.
  explicit Databank(const std::string& dir)
      : teams(dir + "/Teams.csv", "yearID"),
        managers(dir + "/Managers.csv", "yearID"),
        all_stars(dir + "/AllstarFull.csv", "yearID"),
        home_games(dir + "/HomeGames.csv", "year.key"),
        player_awards(dir + "/AwardsPlayers.csv", "yearID"),
        manager_awards(dir + "/AwardsManagers.csv", "yearID"),
        parks(dir + "/Parks.csv"),
        people(dir + "/People.csv"),
        series(dir + "/SeriesPost.csv", "yearID") {
    for (std::size_t t = 0; t < teams.size(); ++t) {
      const std::string& retro = teams.at(t, "teamIDretro");
      // Tables may name a team under any of these id schemes, so each id leads to the same
      // Retrosheet code and code() need not know which scheme it was given.
      for (const char* column : {"teamID", "teamIDBR", "teamIDlahman45", "teamIDretro"}) {
        code_of_id[teams.at(t, column)] = retro;
      }
      row_of_code[retro] = t;
    }
    for (std::size_t p = 0; p < people.size(); ++p) {
      person_of_retro_id[people.at(p, "retroID")] = people.at(p, "playerID");
      const std::string name = people.at(p, "nameFirst") + " " + people.at(p, "nameLast");
      // People.csv is not cut to one year, so this covers everybody in it, not just those who
      // appear in the season.
      if (!is_printable(name))
        throw Failure{"People.csv: name of " + people.at(p, "playerID") + " is not plain ASCII"};
      name_of[people.at(p, "playerID")] = name;
    }
  }
  // An id without a team of 1991 throws, so a caller can use the result without testing it.
  std::string code(const std::string& id) const {
    const auto found = code_of_id.find(id);
    if (found == code_of_id.end()) throw Failure{"no team " + id + " in Teams.csv"};
    return found->second;
  }
  std::string name(const std::string& person) const {
    const auto found = name_of.find(person);
    if (found == name_of.end()) throw Failure{"no person " + person + " in People.csv"};
    return found->second;
  }
  Table teams, managers, all_stars, home_games, player_awards, manager_awards, parks, people,
      series;
  std::map<std::string, std::string> code_of_id, person_of_retro_id, name_of;
  std::map<std::string, std::size_t> row_of_code;
};

// "Fenway Park II": the Databank's numeral tells apart parks of one name, which 1991 did not.
std::string park_name(std::string name) {
  // At most one numeral goes: "Fenway Park II" loses three characters and becomes "Fenway Park". A
  // name without such an ending comes back unchanged.
  for (const std::string_view numeral : {" II", " I"}) {
    if (name.ends_with(numeral)) {
      name.resize(name.size() - numeral.size());
      break;
    }
  }
  return name;
}

void add_team_totals(const Databank& bank, const std::vector<LoggedGame>& log,
                     tools::SeasonData& data, std::vector<std::string>& problems) {
  std::map<std::string, long> attendance;
  std::map<std::string, int> home_games;
  std::map<std::string, std::string> park_key;
  for (std::size_t h = 0; h < bank.home_games.size(); ++h) {
    const std::string code = bank.code(bank.home_games.at(h, "team.key"));
    attendance[code] += bank.home_games.number(h, "attendance");
    home_games[code] += bank.home_games.number(h, "games");
    if (!park_key.contains(code)) park_key[code] = bank.home_games.at(h, "park.key");
  }
  std::map<std::string, std::string> city_of_park;
  for (std::size_t p = 0; p < bank.parks.size(); ++p)
    city_of_park[bank.parks.at(p, "park.key")] = bank.parks.at(p, "city");
  std::map<std::string, int> games;
  for (const LoggedGame& g : log) {
    ++games[g.game.home];
    ++games[g.game.visitor];
    // The pages name a game's park by its home team's: there must be no other.
    if (g.park != park_key[g.game.home])
      problems.push_back(g.game.home + " played a home game at " + g.park + ", not at " +
                         park_key[g.game.home]);
  }
  for (const gd::league::Team& team : gd::league::kTeams) {
    const std::string code(team.code);
    const auto row = bank.row_of_code.find(code);
    if (row == bank.row_of_code.end()) {
      problems.push_back(code + ": not in Teams.csv");
      continue;
    }
    const std::size_t t = row->second;
    if (games[code] != bank.teams.number(t, "G"))
      problems.push_back(code + " G: game log " + std::to_string(games[code]) + ", Databank " +
                         bank.teams.at(t, "G"));
    data.teams.push_back({code, bank.teams.number(t, "Rank"), bank.teams.number(t, "W"),
                          bank.teams.number(t, "L"), bank.teams.number(t, "R"),
                          bank.teams.number(t, "RA"), attendance[code],
                          park_name(bank.teams.at(t, "park")), city_of_park[park_key[code]],
                          bank.teams.number(t, "attendance"), home_games[code], park_key[code]});
  }
}

// Each team's season sums of the box fields against Teams.csv, as check_box.py makes them: equal,
// but for the known differences, which must then be as known.
void check_box_sums(const Databank& bank, const std::vector<LoggedGame>& log,
                    std::vector<std::string>& problems) {
  struct Sum {
    std::string_view column;  // Teams.csv's
    std::size_t field;
    bool allowed;  // the opponent's field: hits, home runs, walks, strikeouts allowed
  };
  constexpr Sum kSums[] = {
      {"AB", kAB, false}, {"H", kH, false},     {"2B", k2B, false},    {"3B", k3B, false},
      {"HR", kHR, false}, {"BB", kBB, false},   {"SO", kSO, false},    {"SB", kSB, false},
      {"CS", kCS, false}, {"HBP", kHBP, false}, {"SF", kSF, false},    {"ER", kTER, false},
      {"HA", kH, true},   {"HRA", kHR, true},   {"BBA", kBB, true},    {"SOA", kSO, true},
      {"E", kE, false},   {"DP", kDP, false},   {"IPouts", kPO, false}};
  std::map<std::string, std::array<int, std::size(kSums)>> sums;
  for (const LoggedGame& g : log) {
    for (std::size_t side = 0; side < 2; ++side) {
      auto& team = sums[side == 0 ? g.game.visitor : g.game.home];
      for (std::size_t k = 0; k < std::size(kSums); ++k)
        team[k] += g.box[kSums[k].allowed ? 1 - side : side][kSums[k].field];
    }
  }
  for (const auto& entry : sums) {
    const std::string& code = entry.first;
    const auto& team = entry.second;
    const std::size_t t = bank.row_of_code.at(code);
    for (std::size_t k = 0; k < std::size(kSums); ++k) {
      const std::string column(kSums[k].column);
      if (bank.teams.at(t, column).empty()) continue;
      const int totals = bank.teams.number(t, column);
      const bool known = std::any_of(
          std::begin(kKnownDifferences), std::end(kKnownDifferences), [&](const auto& d) {
            return d.column == column && d.team == code && d.games == team[k] && d.totals == totals;
          });
      if (team[k] != totals && !known) {
        std::string problem = code;
        problem.append(" ").append(column).append(": box scores ");
        problem.append(std::to_string(team[k]))
            .append(", Teams.csv ")
            .append(std::to_string(totals));
        problems.push_back(std::move(problem));
      }
    }
  }
}

// The postseason's games, checked as check_postseason.py does; their pitchers named.
std::vector<tools::PostseasonGame> read_postseason(const std::string& path, PitcherNames& pitchers,
                                                   std::vector<std::string>& problems) {
  std::vector<tools::PostseasonGame> games;
  const auto read_line = [&](const auto& full, std::string_view, const std::string& where) {
    // The full line has 6 umpires' and managers' fields and more before the
    // pitchers: taken into the 31-field order of the regular season's copy.
    std::vector<std::string_view> r(full.begin(), full.begin() + 21);
    const std::size_t pitchers_at = 93;  // the winning pitcher's id, counted from 0
    for (std::size_t i = 0; i < 10; ++i) r.push_back(full[pitchers_at + i + (i >= 6 ? 2 : 0)]);
    LoggedGame g{read_logged_game(r, where, 9, problems),
                 outs_of(full[11], where),
                 std::string(full[16]),
                 {}};
    name_pitchers(r, where, pitchers, problems);
    g.box = {box_fields(full, kFullLogVisitorBox, where),
             box_fields(full, kFullLogVisitorBox + kBoxTeamFields, where)};
    check_box(g, where, problems);
    if (static_cast<int>(g.game.innings) != (g.outs + 5) / 6)
      problems.push_back(where + ": innings do not match the length in outs");
    g.game.detail.visitor = totals_of(g.box[0]);
    g.game.detail.home = totals_of(g.box[1]);
    const std::set<std::string> teams{g.game.home, g.game.visitor};
    const std::string round = teams == std::set<std::string>{"MIN", "TOR"}   ? "ALCS"
                              : teams == std::set<std::string>{"ATL", "PIT"} ? "NLCS"
                              : teams == std::set<std::string>{"ATL", "MIN"} ? "World Series"
                                                                             : "";
    if (round.empty()) {
      problems.push_back(where + ": " + g.game.visitor + " at " + g.game.home + " is no series");
      return;
    }
    g.game.scheduled_month = g.game.month;
    g.game.scheduled_day = g.game.day;
    g.game.scheduled_home = g.game.home;
    const int game_number = std::max(g.game.home_number, g.game.visitor_number);
    games.push_back({round, game_number, std::move(g.game)});
  };
  for_each_record(path, kPostseasonFields, problems, read_line);
  return games;
}

// In the team table's order, each team's stints in order.
void add_managers(const Databank& bank, tools::SeasonData& data) {
  for (const tools::TeamTotals& team : data.teams) {
    // Marks where this team's managers begin, so that the sort below leaves the teams before it
    // alone.
    const std::size_t first = data.managers.size();
    for (std::size_t m = 0; m < bank.managers.size(); ++m) {
      if (bank.code(bank.managers.at(m, "teamID")) != team.code) continue;
      data.managers.push_back({team.code, bank.managers.number(m, "inseason"),
                               bank.managers.number(m, "W"), bank.managers.number(m, "L"),
                               bank.name(bank.managers.at(m, "playerID"))});
    }
    std::stable_sort(data.managers.begin() + static_cast<std::ptrdiff_t>(first),
                     data.managers.end(),
                     [](const auto& a, const auto& b) { return a.stint < b.stint; });
  }
}

// The teams each person is known to have been with in 1991: All-Star teams, the teams they
// managed, the teams they pitched for in the game log.
std::map<std::string, std::set<std::string>> teams_of_people(const Databank& bank,
                                                             const std::vector<LoggedGame>& log) {
  std::map<std::string, std::set<std::string>> teams;
  for (std::size_t a = 0; a < bank.all_stars.size(); ++a)
    teams[bank.all_stars.at(a, "playerID")].insert(bank.code(bank.all_stars.at(a, "teamID")));
  for (std::size_t m = 0; m < bank.managers.size(); ++m)
    teams[bank.managers.at(m, "playerID")].insert(bank.code(bank.managers.at(m, "teamID")));
  const auto pitched = [&](const std::string& retro_id, const std::string& code) {
    const auto person = bank.person_of_retro_id.find(retro_id);
    if (person != bank.person_of_retro_id.end()) teams[person->second].insert(code);
  };
  for (const LoggedGame& g : log) {
    const bool home_won = g.game.home_runs > g.game.visitor_runs;
    const std::string& winner = home_won ? g.game.home : g.game.visitor;
    const std::string& loser = home_won ? g.game.visitor : g.game.home;
    const tools::GameDetail& d = g.game.detail;
    pitched(d.winner, winner);
    pitched(d.saver, winner);
    pitched(d.loser, loser);
    pitched(d.visiting_starter, g.game.visitor);
    pitched(d.home_starter, g.game.home);
  }
  return teams;
}

// The project's own word on the team of an award winner whom the Databank's 1991 tables tie
// to no one team: "playerID,code" lines, '#' comments.
std::map<std::string, std::string> read_award_teams(const std::string& path) {
  std::map<std::string, std::string> teams;
  const std::string text = read_file(path);
  for (const std::string_view line : lines_of(text)) {
    if (tools::is_comment_line(line)) continue;
    const std::size_t comma = line.find(',');
    const std::string code(comma == std::string_view::npos ? "" : line.substr(comma + 1));
    // All that follows the first comma must be a team code, so a trailing blank or a further field
    // is refused. A later line for the same person replaces the earlier one.
    if (!tools::is_known_team(code))
      throw Failure{path + ": bad line \"" + std::string(line) + "\""};
    teams[std::string(line.substr(0, comma))] = code;
  }
  return teams;
}

// Notes come before the shared mark: an award "Gold Glove" with notes "P" and tie "Y" reads "Gold
// Glove (P) (shared)".
std::string award_text(const Table& table, std::size_t row) {
  std::string text = table.at(row, "awardID");
  if (const std::string& notes = table.at(row, "notes"); !notes.empty()) text += " (" + notes + ")";
  if (table.at(row, "tie") == "Y") text += " (shared)";
  return text;
}

void add_people(const Databank& bank, const std::vector<LoggedGame>& log,
                const std::string& award_teams_path, tools::SeasonData& data,
                std::vector<std::string>& problems) {
  for (const tools::TeamTotals& team : data.teams) {
    for (std::size_t a = 0; a < bank.all_stars.size(); ++a) {
      if (bank.code(bank.all_stars.at(a, "teamID")) == team.code)
        data.all_stars.push_back({team.code, bank.name(bank.all_stars.at(a, "playerID"))});
    }
  }
  const auto known = teams_of_people(bank, log);
  const auto said = read_award_teams(award_teams_path);
  // Gives the winner's team, or an empty string after noting a problem, in which case the award is
  // left out and the search for further problems goes on.
  const auto team_of = [&](const std::string& person) -> std::string {
    const auto found = known.find(person);
    const auto word = said.find(person);
    // Where the tables know exactly one team, that team stands, and the award teams file is merely
    // checked against it.
    if (found != known.end() && found->second.size() == 1) {
      if (word != said.end() && word->second != *found->second.begin())
        problems.push_back(person + ": the award teams file says " + word->second + ", the data " +
                           *found->second.begin());
      return *found->second.begin();
    }
    // The file's word counts when the tables know nothing of the person or when it picks one of
    // their several teams. For someone known with BAL and TEX, "TEX" is accepted, while "BOS" is
    // noted as a problem.
    if (word != said.end() && (found == known.end() || found->second.contains(word->second)))
      return word->second;
    problems.push_back(person + ": won an award, and no one team of 1991 is known for them");
    return {};
  };
  std::vector<tools::Award> awards;
  // Pointers, so that the tables are not copied into the list.
  for (const Table* table : {&bank.player_awards, &bank.manager_awards}) {
    for (std::size_t a = 0; a < table->size(); ++a) {
      const std::string& person = table->at(a, "playerID");
      const std::string code = team_of(person);
      if (!code.empty()) awards.push_back({code, bank.name(person), award_text(*table, a)});
    }
  }
  // Regroups the awards by team; within a team they keep the order found, players' awards before
  // managers'.
  for (const tools::TeamTotals& team : data.teams) {
    for (const tools::Award& award : awards) {
      if (award.code == team.code) data.awards.push_back(award);
    }
  }
  for (std::size_t s = 0; s < bank.series.size(); ++s) {
    const std::string& round = bank.series.at(s, "round");
    data.series.push_back(
        {round == "WS" ? "World Series" : round, bank.code(bank.series.at(s, "teamIDwinner")),
         bank.series.number(s, "wins"), bank.code(bank.series.at(s, "teamIDloser")),
         bank.series.number(s, "losses")});
  }
}

tools::SeasonData convert(const std::string& source_dir, const std::string& schedule_path,
                          const std::string& award_teams_path,
                          std::vector<std::string>& schedule_keys) {
  std::vector<std::string> problems;
  PitcherNames pitchers;
  std::vector<LoggedGame> log = read_game_log(source_dir + "/gamelog1991.csv", pitchers, problems);
  read_box_scores(source_dir + "/gamelog1991-box.csv", log, problems);
  const std::vector<tools::ScheduledGame> schedule = read_schedule(schedule_path);
  for (const tools::ScheduledGame& g : schedule)
    schedule_keys.push_back(tools::schedule_key(g.month, g.day, g.home, g.visitor));
  const Databank bank(source_dir + "/databank");
  tools::SeasonData data;
  data.unplayed = join_to_schedule(log, schedule);
  for (const LoggedGame& g : log) data.played.push_back(g.game);
  std::stable_sort(data.played.begin(), data.played.end(), [](const auto& a, const auto& b) {
    return std::tie(a.month, a.day, a.game_of_day) < std::tie(b.month, b.day, b.game_of_day);
  });
  add_team_totals(bank, log, data, problems);
  check_box_sums(bank, log, problems);
  data.postseason = read_postseason(source_dir + "/postseason1991.csv", pitchers, problems);
  for (const auto& [id, name] : pitchers) {
    if (!bank.person_of_retro_id.contains(id))
      problems.push_back("pitcher " + id + " is no one of People.csv");
    data.pitchers.push_back({id, name});
  }
  add_managers(bank, data);
  add_people(bank, log, award_teams_path, data, problems);
  for (std::string& problem : tools::check_season(data, schedule_keys))
    problems.push_back(std::move(problem));
  if (!problems.empty()) {
    std::string all = std::to_string(problems.size()) + " problems:";
    for (std::size_t i = 0; i < problems.size() && i < 60; ++i) all += "\n  " + problems[i];
    throw Failure{all};
  }
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    std::vector<std::string> schedule_keys;
    const tools::SeasonData data = convert(argv[1], argv[2], argv[3], schedule_keys);
    const std::string text = tools::format_season_file(data);
    // What is written must read back as it was, or the build would show something else.
    std::string error;
    const auto again = tools::parse_season_file(text, error);
    if (!again || again->played != data.played || again->teams != data.teams ||
        again->awards != data.awards || again->postseason != data.postseason ||
        again->pitchers != data.pitchers)
      throw Failure{"the data file does not read back: " + error};
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw Failure{std::string("cannot write ") + argv[4]};
    std::cout << "season_convert: " << data.played.size() << " games played, "
              << data.unplayed.size() << " never played, written to " << argv[4] << "\n";
    return 0;
  } catch (const Failure& failure) {
    std::cerr << "season_convert: " << failure.what << "\n";
    return 1;
  }
}
