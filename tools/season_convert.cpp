// season_convert: turns Retrosheet's 1991 game log and the Baseball Databank's 1991 tables
// (teams/data/source/season1991/) into teams/data/season1991.txt, joined to the original
// schedule (teams/data/schedule1991.txt):
//
//   season_convert teams/data/source/season1991 teams/data/schedule1991.txt
//                  teams/data/award_teams.txt teams/data/season1991.txt
//
// Run by hand when the sources change; the build reads only the data file it writes. It
// refuses the sources, and leaves the output untouched, when they fail the checks the data's
// own check_gamelog.py makes (every line's 31 fields, line scores that add up to the scores,
// each team's game numbers 1..G without a gap, each team's G, W, L, R, RA and home attendance
// equal to the Databank's) or the data file's checks (tools/season_format.h).
//
// Each played game is tied to the scheduled game it was (tools/schedule_join.h); the scheduled
// games left are the ones never played.

#include <algorithm>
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

struct Failure {
  std::string what;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// A CSV table with a header line, its cells kept as strings.
class Table {
 public:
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
      std::erase_if(rows_,
                    [&](const auto& row) { return row[column(only_year_column)] != "1991"; });
    }
  }
  std::size_t size() const { return rows_.size(); }
  const std::string& at(std::size_t row, std::string_view name) const {
    return rows_[row][column(name)];
  }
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

// The runs of a line score ("00(10)000000"; "x" where the home team did not bat) and its
// number of innings.
struct LineScore {
  int runs = 0;
  int innings = 0;
};
LineScore read_line_score(std::string_view text, const std::string& where) {
  LineScore score;
  for (std::size_t i = 0; i < text.size(); ++i, ++score.innings) {
    if (text[i] == 'x') continue;
    if (text[i] == '(') {
      const std::size_t close = text.find(')', i);
      const auto runs = close == std::string_view::npos
                            ? std::nullopt
                            : tools::parse_number(text.substr(i + 1, close - i - 1), 0, 99);
      if (!runs) throw Failure{where + ": bad line score \"" + std::string(text) + "\""};
      score.runs += *runs;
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
  std::string winning_pitcher, losing_pitcher, saving_pitcher, visiting_starter, home_starter;
};

std::vector<LoggedGame> read_game_log(const std::string& path, std::vector<std::string>& problems) {
  const std::string text = read_file(path);
  std::vector<LoggedGame> games;
  std::map<std::string, std::string_view> seen;
  std::size_t number = 0;
  for (const std::string_view line : lines_of(text)) {
    const std::string where = path + ":" + std::to_string(++number);
    std::string error;
    const auto f = tools::split_csv_line(line, error);
    if (!f) throw Failure{std::string(where).append(": ").append(error)};
    if (f->size() != kGameLogFields) {
      problems.push_back(where + ": " + std::to_string(f->size()) + " fields");
      continue;
    }
    const auto& r = *f;
    // A line given twice the same is one game; twice differently, no game can be trusted.
    std::string key;
    for (const std::size_t i : {0, 1, 2, 3, 6}) key.append(r[i]).append(",");
    if (const auto copy = seen.find(key); copy != seen.end()) {
      if (copy->second != line) problems.push_back(where + ": two different copies of a game");
      continue;
    }
    seen[key] = line;
    tools::PlayedGame g;
    const auto month =
        r[0].size() == 8 ? tools::parse_number(r[0].substr(4, 2), 1, 12) : std::nullopt;
    const auto day =
        r[0].size() == 8 ? tools::parse_number(r[0].substr(6, 2), 1, 31) : std::nullopt;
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
    const auto visitor_number = tools::parse_number(r[5], 1, tools::kGamesPerTeam);
    const auto home_number = tools::parse_number(r[8], 1, tools::kGamesPerTeam);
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
    games.push_back({std::move(g), std::string(r[21]), std::string(r[23]), std::string(r[25]),
                     std::string(r[27]), std::string(r[29])});
  }
  return games;
}

std::vector<tools::ScheduledGame> read_schedule(const std::string& path) {
  std::vector<tools::ScheduledGame> games;
  std::size_t number = 0;
  const std::string text = read_file(path);
  for (const std::string_view line : lines_of(text)) {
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

bool is_printable(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= 32 && c <= 126 && c != '|'; });
}

// The Databank's tables, with its team ids read as Retrosheet's codes.
struct Databank {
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
      for (const char* column : {"teamID", "teamIDBR", "teamIDlahman45", "teamIDretro"}) {
        code_of_id[teams.at(t, column)] = retro;
      }
      row_of_code[retro] = t;
    }
    for (std::size_t p = 0; p < people.size(); ++p) {
      person_of_retro_id[people.at(p, "retroID")] = people.at(p, "playerID");
      const std::string name = people.at(p, "nameFirst") + " " + people.at(p, "nameLast");
      if (!is_printable(name))
        throw Failure{"People.csv: name of " + people.at(p, "playerID") + " is not plain ASCII"};
      name_of[people.at(p, "playerID")] = name;
    }
  }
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
  std::map<std::string, std::string> park_key;
  for (std::size_t h = 0; h < bank.home_games.size(); ++h) {
    const std::string code = bank.code(bank.home_games.at(h, "team.key"));
    attendance[code] += bank.home_games.number(h, "attendance");
    if (!park_key.contains(code)) park_key[code] = bank.home_games.at(h, "park.key");
  }
  std::map<std::string, std::string> city_of_park;
  for (std::size_t p = 0; p < bank.parks.size(); ++p)
    city_of_park[bank.parks.at(p, "park.key")] = bank.parks.at(p, "city");
  std::map<std::string, int> games;
  for (const LoggedGame& g : log) {
    ++games[g.game.home];
    ++games[g.game.visitor];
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
                          park_name(bank.teams.at(t, "park")), city_of_park[park_key[code]]});
  }
}

// In the team table's order, each team's stints in order.
void add_managers(const Databank& bank, tools::SeasonData& data) {
  for (const tools::TeamTotals& team : data.teams) {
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
    pitched(g.winning_pitcher, winner);
    pitched(g.saving_pitcher, winner);
    pitched(g.losing_pitcher, loser);
    pitched(g.visiting_starter, g.game.visitor);
    pitched(g.home_starter, g.game.home);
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
    if (!tools::is_known_team(code))
      throw Failure{path + ": bad line \"" + std::string(line) + "\""};
    teams[std::string(line.substr(0, comma))] = code;
  }
  return teams;
}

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
  const auto team_of = [&](const std::string& person) -> std::string {
    const auto found = known.find(person);
    const auto word = said.find(person);
    if (found != known.end() && found->second.size() == 1) {
      if (word != said.end() && word->second != *found->second.begin())
        problems.push_back(person + ": the award teams file says " + word->second + ", the data " +
                           *found->second.begin());
      return *found->second.begin();
    }
    if (word != said.end() && (found == known.end() || found->second.contains(word->second)))
      return word->second;
    problems.push_back(person + ": won an award, and no one team of 1991 is known for them");
    return {};
  };
  std::vector<tools::Award> awards;
  for (const Table* table : {&bank.player_awards, &bank.manager_awards}) {
    for (std::size_t a = 0; a < table->size(); ++a) {
      const std::string& person = table->at(a, "playerID");
      const std::string code = team_of(person);
      if (!code.empty()) awards.push_back({code, bank.name(person), award_text(*table, a)});
    }
  }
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
  std::vector<LoggedGame> log = read_game_log(source_dir + "/gamelog1991.csv", problems);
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
        again->awards != data.awards)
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
