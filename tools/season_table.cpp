// season_table: turns teams/data/season1991.txt into the compiled-in season tables that
// teams/season.cpp includes, checked again against the schedule data file:
//
//   season_table teams/data/season1991.txt teams/data/schedule1991.txt OUTPUT.inc
//
// Run by the build. The data file is committed and may have been edited by hand, so every
// check of the converter that the data file alone allows is made again; a failure stops the
// build. Teams are written as their index in the team table, each game with the numbers of the
// scheduled game the converter tied it to, so that the program need not look for it again;
// pitchers as their index in one table of names, every line score in one text.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "league/team_table.h"
#include "tools/schedule_format.h"
#include "tools/season_format.h"

namespace {

namespace tools = gd::tools;

constexpr std::string_view kUsage =
    "usage: season_table SEASON_DATA_FILE SCHEDULE_DATA_FILE OUTPUT\n";

std::size_t team_index(std::string_view code) { return gd::league::index_of_code(code); }

// The scheduled games by their key, "MMDD HOM VIS".
using Schedule = std::map<std::string, tools::ScheduledGame>;

// The game numbers the home team and the visitor had for the scheduled game `g` was tied to.
// check_season has found that game in the schedule.
std::pair<unsigned, unsigned> scheduled_numbers(const tools::PlayedGame& g,
                                                const Schedule& schedule) {
  const std::string& visitor = g.scheduled_home == g.home ? g.visitor : g.home;
  const tools::ScheduledGame& s = schedule.at(
      tools::schedule_key(g.scheduled_month, g.scheduled_day, g.scheduled_home, visitor));
  if (s.home == g.home) return {s.home_number, s.visitor_number};
  return {s.visitor_number, s.home_number};
}

// The team table holds each team's park; the Databank's must be the same.
std::vector<std::string> park_problems(const tools::SeasonData& data) {
  std::vector<std::string> problems;
  for (const tools::TeamTotals& t : data.teams) {
    const gd::league::Team& team = gd::league::kTeams[team_index(t.code)];
    if (t.park != team.park || t.city != team.city)
      problems.push_back(t.code + ": park " + t.park + ", " + t.city + ", the team table's " +
                         std::string(team.park) + ", " + std::string(team.city));
  }
  return problems;
}

// A C++ string literal of printable ASCII (the data file holds no other).
std::string literal(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Every game's line scores, one text; each game's row says where its two are.
class LineScores {
 public:
  std::string place(const tools::GameDetail& d) {
    const std::size_t at = text_.size();
    text_ += d.visitor_line + d.home_line;
    return std::to_string(at) + ", " + std::to_string(d.visitor_line.size()) + ", " +
           std::to_string(d.home_line.size());
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

std::string totals_row(const tools::BoxTotals& t) {
  std::string row = "{";
  for (const int n : {t.at_bats, t.hits, t.doubles, t.triples, t.home_runs, t.walks, t.strikeouts,
                      t.left_on_base, t.errors})
    row += std::to_string(n) + ",";
  row.back() = '}';
  return row;
}

// A PlayedGame row (teams/season.h), the visitors first.
std::string game_row(const tools::PlayedGame& g, std::pair<unsigned, unsigned> scheduled_numbers,
                     const std::map<std::string, std::size_t>& pitcher_index,
                     LineScores& line_scores) {
  const tools::GameDetail& d = g.detail;
  const auto pitcher = [&](const std::string& id) {
    return id.empty() ? std::string("kNoPitcher") : std::to_string(pitcher_index.at(id));
  };
  std::ostringstream out;
  out << "{" << unsigned{g.month} << ", " << unsigned{g.day} << ", "
      << unsigned{*tools::weekday_in_season_year(g.month, g.day)} << ", " << unsigned{g.game_of_day}
      << ", " << team_index(g.visitor) << ", " << team_index(g.home) << ", " << g.visitor_runs
      << ", " << g.home_runs << ", " << g.innings << ", '" << g.time << "', '" << d.protest << "', "
      << unsigned{g.scheduled_month} << ", " << unsigned{g.scheduled_day} << ", "
      << (g.scheduled_home == g.home ? "true" : "false") << ", " << scheduled_numbers.first << ", "
      << scheduled_numbers.second << ", " << std::max(d.minutes, 0) << ", " << g.attendance << ", "
      << pitcher(d.winner) << ", " << pitcher(d.loser) << ", " << pitcher(d.saver) << ", "
      << pitcher(d.visiting_starter) << ", " << pitcher(d.home_starter) << ", "
      << totals_row(d.visitor) << ", " << totals_row(d.home) << ", " << line_scores.place(d)
      << "},\n";
  return out.str();
}

std::string rows(const tools::SeasonData& data, const Schedule& schedule) {
  std::ostringstream out;
  std::map<std::string, std::size_t> pitcher_index;
  out << tools::generated_team_order() << "\nconstexpr std::string_view kPitchers[] = {\n";
  for (const tools::Pitcher& p : data.pitchers) {
    pitcher_index[p.id] = pitcher_index.size();
    out << literal(p.name) << ",\n";
  }
  LineScores line_scores;
  out << "};\n\nconstexpr PlayedGame kGames[] = {\n";
  for (const tools::PlayedGame& g : data.played)
    out << game_row(g, scheduled_numbers(g, schedule), pitcher_index, line_scores);
  out << "};\n\nconstexpr PlayedGame kPostseasonGames[] = {\n";
  for (const tools::PostseasonGame& p : data.postseason)
    out << game_row(p.game, {p.number, p.number}, pitcher_index, line_scores);
  out << "};\n\nconstexpr SeriesGame kSeriesGames[] = {\n";
  for (const tools::PostseasonGame& p : data.postseason)
    out << "{" << literal(p.round) << ", " << p.number << "},\n";
  // In pieces: a compiler may refuse one string literal this long.
  out << "};\n\nconstexpr char kLineScores[] =";
  const std::string& text = line_scores.text();
  constexpr std::size_t kPiece = 96;
  for (std::size_t at = 0; at < text.size(); at += kPiece)
    out << "\n    " << literal(text.substr(at, kPiece));
  out << ";\n\nconstexpr SourceTeamSeason kSourceTeamSeasons[] = {\n";
  for (const tools::TeamTotals& t : data.teams) {
    out << "{" << team_index(t.code) << ", " << t.rank << ", " << t.wins << ", " << t.losses << ", "
        << t.runs << ", " << t.runs_allowed << ", " << t.official_attendance << ", " << t.home_games
        << ", " << literal(t.park_id) << "},\n";
  }
  out << "};\n\nconstexpr SourceManager kSourceManagers[] = {\n";
  for (const tools::ManagerStint& m : data.managers) {
    out << "{" << team_index(m.code) << ", {" << literal(m.name) << ", " << m.wins << ", "
        << m.losses << "}},\n";
  }
  out << "};\n\nconstexpr SourcePerson kSourceAllStars[] = {\n";
  for (const tools::AllStar& a : data.all_stars)
    out << "{" << team_index(a.code) << ", " << literal(a.name) << "},\n";
  out << "};\n\nconstexpr SourceAward kSourceAwards[] = {\n";
  for (const tools::Award& a : data.awards) {
    out << "{" << team_index(a.code) << ", {" << literal(a.name) << ", " << literal(a.award)
        << "}},\n";
  }
  out << "};\n\nconstexpr Series kSeries[] = {\n";
  for (const tools::Series& s : data.series) {
    out << "{" << literal(s.round) << ", " << team_index(s.winner) << ", " << s.wins << ", "
        << team_index(s.loser) << ", " << s.losses << "},\n";
  }
  out << "};\n";
  return out.str();
}

bool read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// The schedule data file's games, and their keys in the file's order.
Schedule schedule_of(std::string_view text, const std::string& path, std::vector<std::string>& keys,
                     bool& ok) {
  Schedule games;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (tools::is_comment_line(line)) continue;
    const tools::ParsedLine parsed = tools::parse_data_line(line);
    if (!parsed.game) {
      std::cerr << path << ":" << number << ": error: " << parsed.error << "\n";
      ok = false;
      return games;
    }
    const tools::ScheduledGame& g = *parsed.game;
    keys.push_back(tools::schedule_key(g.month, g.day, g.home, g.visitor));
    games[keys.back()] = g;
  }
  return games;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << kUsage;
    return 2;
  }
  std::string season_text, schedule_text;
  if (!read(argv[1], season_text) || !read(argv[2], schedule_text)) {
    std::cerr << "season_table: cannot read " << argv[1] << " or " << argv[2] << "\n";
    return 1;
  }
  std::string error;
  const auto data = tools::parse_season_file(season_text, error);
  if (!data) {
    std::cerr << argv[1] << ": error: " << error << "\n";
    return 1;
  }
  bool ok = true;
  std::vector<std::string> keys;
  const Schedule schedule = schedule_of(schedule_text, argv[2], keys, ok);
  if (!ok) return 1;
  std::vector<std::string> problems = tools::check_season(*data, keys);
  for (std::string& problem : park_problems(*data)) problems.push_back(std::move(problem));
  for (const std::string& problem : problems)
    std::cerr << argv[1] << ": error: " << problem << "\n";
  if (!problems.empty()) return 1;
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << "// Generated by season_table from " << argv[1] << ". Do not edit.\n"
      << rows(*data, schedule);
  out.close();
  if (!out) {
    std::cerr << "season_table: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
