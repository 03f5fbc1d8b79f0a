#include "tools/season_format.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "league/team_table.h"
#include "teams/schedule.h"
#include "teams/season.h"
#include "tools/schedule_format.h"

namespace gd::tools {
namespace {

constexpr std::string_view kHeader =
    "# GAMEDAYS: the 1991 season as it was played, written by tools/season_convert from\n"
    "# Retrosheet's game log and the Baseball Databank's 1991 tables (teams/data/source/).\n"
    "# Do not edit; convert again instead. The records:\n"
    "#   G MMDD n HOM hhh VIS vvv hr vr ii T aaaaaa SMDD SHM   a game played: date, game of\n"
    "#     the day (0 alone, 1/2 of a doubleheader), home team and its game number, visitor\n"
    "#     and its game number, home and visiting runs, innings, D/N/- day or night,\n"
    "#     attendance (------ not known), and the date and home team it had in the schedule\n"
    "#   N SMDD SHM VIS            a scheduled game never played\n"
    "#   B|vline|hline|min|P|win|loss|save|vstart|hstart|v totals|h totals   the details of\n"
    "#     the game above: line scores, minutes (- not known), protest (V/H/-), the pitchers\n"
    "#     of record and the starters by Retrosheet id, each team's AB H 2B 3B HR BB SO LOB E\n"
    "#   S|round|n|MMDD|g|HOM|hhh|VIS|vvv|hr|vr|ii|T|attendance   a postseason game\n"
    "#   Q|id|pitcher\n"
    "#   T|team|rank|W|L|R|RA|home attendance|park|city|official attendance|home games|park\n"
    "#   M|team|stint|W|L|manager\n"
    "#   A|team|All-Star\n"
    "#   W|team|person|award\n"
    "#   P|round|winner|wins|loser|losses\n";

std::string format_played(const PlayedGame& g) {
  char text[80];
  char attendance[16] = "------";
  if (g.attendance >= 0) std::snprintf(attendance, sizeof attendance, "%06d", g.attendance);
  std::snprintf(
      text, sizeof text, "G %02u%02u %u %.3s %03d %.3s %03d %02d %02d %02d %c %s %02u%02u %.3s",
      unsigned{g.month}, unsigned{g.day}, unsigned{g.game_of_day}, g.home.c_str(), g.home_number,
      g.visitor.c_str(), g.visitor_number, g.home_runs, g.visitor_runs, g.innings, g.time,
      attendance, unsigned{g.scheduled_month}, unsigned{g.scheduled_day}, g.scheduled_home.c_str());
  return text;
}

std::string joined(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '|';
    line += field;
  }
  return line;
}

std::string totals_text(const BoxTotals& t) {
  std::string text;
  for (const int n : {t.at_bats, t.hits, t.doubles, t.triples, t.home_runs, t.walks, t.strikeouts,
                      t.left_on_base, t.errors}) {
    if (!text.empty()) text += ' ';
    text += std::to_string(n);
  }
  return text;
}

std::string format_detail(const GameDetail& d) {
  return joined({"B", d.visitor_line, d.home_line, d.minutes < 0 ? "-" : std::to_string(d.minutes),
                 std::string(1, d.protest), d.winner, d.loser, d.saver, d.visiting_starter,
                 d.home_starter, totals_text(d.visitor), totals_text(d.home)});
}

std::string format_postseason(const PostseasonGame& p) {
  const PlayedGame& g = p.game;
  char date[8];
  std::snprintf(date, sizeof date, "%02u%02u", unsigned{g.month}, unsigned{g.day});
  return joined({"S", p.round, std::to_string(p.number), date, std::to_string(g.game_of_day),
                 g.home, std::to_string(g.home_number), g.visitor, std::to_string(g.visitor_number),
                 std::to_string(g.home_runs), std::to_string(g.visitor_runs),
                 std::to_string(g.innings), std::string(1, g.time),
                 g.attendance < 0 ? "-" : std::to_string(g.attendance)});
}

// Fixed-width fields of a record line: each at its column with its width.
struct Cutter {
  std::string_view line;
  std::string error;
  std::string_view at(std::size_t column, std::size_t width) {
    if (column + width > line.size()) {
      error = "line too short";
      return {};
    }
    return line.substr(column, width);
  }
  int number(std::size_t column, std::size_t width, int low, int high) {
    const auto value = parse_number(at(column, width), low, high);
    if (!value && error.empty())
      error = "field at column " + std::to_string(column + 1) + " is not a number";
    return value.value_or(0);
  }
  std::string code(std::size_t column) {
    std::string text(at(column, 3));
    if (error.empty() && !is_known_team(text)) error = "unknown team \"" + text + "\"";
    return text;
  }
  void date(std::size_t column, std::uint8_t& month, std::uint8_t& day) {
    month = static_cast<std::uint8_t>(number(column, 2, 1, 12));
    day = static_cast<std::uint8_t>(number(column + 2, 2, 1, 31));
    if (error.empty() && !weekday_in_season_year(month, day)) error = "no such date in 1991";
  }
};

bool blanks_where(std::string_view line, std::string_view shape) {
  if (line.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if ((shape[i] == ' ') != (line[i] == ' ')) return false;
  }
  return true;
}

std::optional<PlayedGame> parse_played(std::string_view line, std::string& error) {
  constexpr std::string_view kShape = "G 0000 0 HOM 000 VIS 000 00 00 00 T 000000 0000 SHM";
  if (!blanks_where(line, kShape)) {
    error = "expected \"G MMDD n HOM hhh VIS vvv hr vr ii T aaaaaa SMDD SHM\"";
    return std::nullopt;
  }
  Cutter cut{line, {}};
  PlayedGame g;
  cut.date(2, g.month, g.day);
  g.game_of_day = static_cast<std::uint8_t>(cut.number(7, 1, 0, 2));
  g.home = cut.code(9);
  g.home_number = cut.number(13, 3, 1, kGamesPerTeam);
  g.visitor = cut.code(17);
  g.visitor_number = cut.number(21, 3, 1, kGamesPerTeam);
  g.home_runs = cut.number(25, 2, 0, 99);
  g.visitor_runs = cut.number(28, 2, 0, 99);
  g.innings = cut.number(31, 2, 1, 99);
  g.time = line[34];
  if (cut.error.empty() && g.time != 'D' && g.time != 'N' && g.time != '-')
    cut.error = "day/night is not D, N or -";
  if (line.substr(36, 6) != "------") g.attendance = cut.number(36, 6, 0, 999999);
  cut.date(43, g.scheduled_month, g.scheduled_day);
  g.scheduled_home = cut.code(48);
  if (!cut.error.empty()) {
    error = cut.error;
    return std::nullopt;
  }
  return g;
}

std::optional<UnplayedGame> parse_unplayed(std::string_view line, std::string& error) {
  if (!blanks_where(line, "N 0000 HOM VIS")) {
    error = "expected \"N SMDD SHM VIS\"";
    return std::nullopt;
  }
  Cutter cut{line, {}};
  UnplayedGame g;
  cut.date(2, g.month, g.day);
  g.home = cut.code(7);
  g.visitor = cut.code(11);
  if (!cut.error.empty()) {
    error = cut.error;
    return std::nullopt;
  }
  return g;
}

std::vector<std::string_view> split_bars(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t bar = line.find('|');
    fields.push_back(line.substr(0, bar));
    if (bar == std::string_view::npos) return fields;
    line.remove_prefix(bar + 1);
  }
}

bool is_printable_text(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= 32 && c <= 126 && c != '|'; });
}

// A '|' record: its fields after the kind, checked for count, numbers and team codes.
struct BarRecord {
  std::vector<std::string_view> fields;
  std::string error;
  int number(std::size_t i, int high) {
    const auto value = parse_number(fields[i], 0, high);
    if (!value && error.empty()) error = "field " + std::to_string(i + 1) + " is not a number";
    return value.value_or(0);
  }
  std::string code(std::size_t i) {
    if (error.empty() && !is_known_team(fields[i]))
      error = "unknown team \"" + std::string(fields[i]) + "\"";
    return std::string(fields[i]);
  }
  std::string id(std::size_t i, bool may_be_empty = false) {
    const std::string_view f = fields[i];
    const bool ok = (may_be_empty && f.empty()) ||
                    (f.size() == 8 && std::all_of(f.begin(), f.end(), [](char c) {
                       return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                     }));
    if (!ok && error.empty()) error = "field " + std::to_string(i + 1) + " is not a Retrosheet id";
    return std::string(f);
  }
  BoxTotals totals(std::size_t i) {
    BoxTotals t;
    int* const parts[] = {&t.at_bats, &t.hits,       &t.doubles,      &t.triples, &t.home_runs,
                          &t.walks,   &t.strikeouts, &t.left_on_base, &t.errors};
    std::string_view rest = fields[i];
    for (int* part : parts) {
      const std::size_t blank = std::min(rest.find(' '), rest.size());
      const auto value = parse_number(rest.substr(0, blank), 0, 999);
      if (!value && error.empty()) error = "field " + std::to_string(i + 1) + " is not 9 totals";
      *part = value.value_or(0);
      rest.remove_prefix(std::min(blank + 1, rest.size()));
    }
    if (!rest.empty() && error.empty())
      error = "field " + std::to_string(i + 1) + " is not 9 totals";
    return t;
  }
  void line_score(std::size_t i) {
    if (!innings_of(fields[i]) && error.empty())
      error = "field " + std::to_string(i + 1) + " is not a line score";
  }
  std::string text(std::size_t i) {
    if (error.empty() && !is_printable_text(fields[i]))
      error = "field " + std::to_string(i + 1) + " is not printable text";
    return std::string(fields[i]);
  }
};

// The fields of a B record: a game's details.
GameDetail parse_detail(BarRecord& r) {
  GameDetail d;
  r.line_score(1);
  r.line_score(2);
  d.visitor_line = r.fields[1];
  d.home_line = r.fields[2];
  d.minutes = r.fields[3] == "-" ? -1 : r.number(3, 999);
  d.protest = r.fields[4].size() == 1 ? r.fields[4][0] : '?';
  if (d.protest != 'V' && d.protest != 'H' && d.protest != '-' && r.error.empty())
    r.error = "protest is not V, H or -";
  d.winner = r.id(5);
  d.loser = r.id(6);
  d.saver = r.id(7, true);
  d.visiting_starter = r.id(8);
  d.home_starter = r.id(9);
  d.visitor = r.totals(10);
  d.home = r.totals(11);
  return d;
}

// The fields of an S record: a postseason game, its scheduled date and park its own.
PostseasonGame parse_postseason_game(BarRecord& r) {
  PostseasonGame p{r.text(1), r.number(2, 9), {}};
  PlayedGame& g = p.game;
  const int date = r.fields[3].size() == 4 ? r.number(3, 1231) : -1;
  g.month = g.scheduled_month = static_cast<std::uint8_t>(date / 100);
  g.day = g.scheduled_day = static_cast<std::uint8_t>(date % 100);
  if (r.error.empty() && !weekday_in_season_year(g.month, g.day)) r.error = "no such date in 1991";
  g.game_of_day = static_cast<std::uint8_t>(r.number(4, 2));
  g.home = g.scheduled_home = r.code(5);
  g.home_number = r.number(6, 9);
  g.visitor = r.code(7);
  g.visitor_number = r.number(8, 9);
  g.home_runs = r.number(9, 99);
  g.visitor_runs = r.number(10, 99);
  g.innings = r.number(11, 99);
  g.time = r.fields[12].size() == 1 ? r.fields[12][0] : '?';
  if (g.time != 'D' && g.time != 'N' && g.time != '-' && r.error.empty())
    r.error = "day/night is not D, N or -";
  g.attendance = r.fields[13] == "-" ? -1 : r.number(13, 999999);
  return p;
}

// A B line gives the details of `above`, the game of the line above it (nullptr: none).
bool parse_bar_record(std::string_view line, SeasonData& data, PlayedGame* above,
                      std::string& error) {
  BarRecord r{split_bars(line), {}};
  const std::string_view kind = r.fields.front();
  const std::size_t want = kind == "T"   ? 13
                           : kind == "B" ? 12
                           : kind == "S" ? 14
                           : kind == "Q" ? 3
                           : kind == "M" ? 6
                           : kind == "A" ? 3
                           : kind == "W" ? 4
                           : kind == "P" ? 6
                                         : 0;
  if (want == 0) {
    error = "unknown record \"" + std::string(kind) + "\"";
    return false;
  }
  if (r.fields.size() != want) {
    error = "record " + std::string(kind) + " has " + std::to_string(r.fields.size()) +
            " fields, not " + std::to_string(want);
    return false;
  }
  if (kind == "T") {
    data.teams.push_back({r.code(1), r.number(2, 9), r.number(3, kGamesPerTeam),
                          r.number(4, kGamesPerTeam), r.number(5, 9999), r.number(6, 9999),
                          r.number(7, 99999999), r.text(8), r.text(9), r.number(10, 99999999),
                          r.number(11, kGamesPerTeam), r.text(12)});
  } else if (kind == "B") {
    if (above == nullptr) {
      error = "details without a game above them";
      return false;
    }
    above->detail = parse_detail(r);
  } else if (kind == "S") {
    data.postseason.push_back(parse_postseason_game(r));
  } else if (kind == "Q") {
    data.pitchers.push_back({r.id(1), r.text(2)});
  } else if (kind == "M") {
    data.managers.push_back({r.code(1), r.number(2, 9), r.number(3, kGamesPerTeam),
                             r.number(4, kGamesPerTeam), r.text(5)});
  } else if (kind == "A") {
    data.all_stars.push_back({r.code(1), r.text(2)});
  } else if (kind == "W") {
    data.awards.push_back({r.code(1), r.text(2), r.text(3)});
  } else {
    data.series.push_back({r.text(1), r.code(2), r.number(3, 9), r.code(4), r.number(5, 9)});
  }
  error = r.error;
  return error.empty();
}

// A game's details as a page would show them: there, line scores that add up to its runs and
// innings, box totals that can be, and pitchers of the table.
void check_detail(const PlayedGame& g, const std::string& what,
                  const std::set<std::string>& pitchers, std::vector<std::string>& problems) {
  const GameDetail& d = g.detail;
  if (d.winner.empty()) {
    problems.push_back(what + ": no details");
    return;
  }
  const auto visitor = innings_of(d.visitor_line);
  const auto home = innings_of(d.home_line);
  if (!visitor || !home) {
    problems.push_back(what + ": no line score");
    return;
  }
  const auto sum = [](const std::vector<int>& runs) {
    int total = 0;
    for (const int r : runs) total += std::max(r, 0);
    return total;
  };
  if (sum(*visitor) != g.visitor_runs || sum(*home) != g.home_runs)
    problems.push_back(what + ": the line score does not add up to the runs");
  if (static_cast<int>(visitor->size()) != g.innings || home->size() != visitor->size())
    problems.push_back(what + ": the line score's innings are not the game's");
  const auto x = std::find(home->begin(), home->end(), -1);
  if (std::find(visitor->begin(), visitor->end(), -1) != visitor->end() ||
      (x != home->end() && (x + 1 != home->end() || g.home_runs <= g.visitor_runs)))
    problems.push_back(what + ": an inning not batted where the game went on");
  for (const BoxTotals* t : {&d.visitor, &d.home}) {
    if (t->hits > t->at_bats || t->doubles + t->triples + t->home_runs > t->hits)
      problems.push_back(what + ": more extra-base hits than hits, or hits than at-bats");
  }
  for (const std::string* id :
       {&d.winner, &d.loser, &d.saver, &d.visiting_starter, &d.home_starter}) {
    if (!id->empty() && !pitchers.contains(*id))
      problems.push_back(what + ": pitcher " + *id + " not in the pitchers' table");
  }
}

// The postseason's games: each team's numbers 1..n within its series, the series' results
// those of the P records.
void check_postseason(const SeasonData& data, const std::set<std::string>& pitchers,
                      std::vector<std::string>& problems) {
  std::map<std::pair<std::string, std::string>, std::vector<int>> numbers;
  std::map<std::pair<std::string, std::string>, int> wins;
  for (const PostseasonGame& p : data.postseason) {
    const PlayedGame& g = p.game;
    const std::string what = p.round + " game " + std::to_string(p.number);
    check_detail(g, what, pitchers, problems);
    numbers[{p.round, g.home}].push_back(g.home_number);
    numbers[{p.round, g.visitor}].push_back(g.visitor_number);
    ++wins[{p.round, g.home_runs > g.visitor_runs ? g.home : g.visitor}];
    if (p.number != std::max(g.home_number, g.visitor_number))
      problems.push_back(what + ": not the teams' game number");
  }
  for (const auto& [key, got] : numbers) {
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i] != static_cast<int>(i + 1)) {
        problems.push_back(key.first + " " + key.second + ": game numbers do not run 1..n");
        break;
      }
    }
  }
  for (const Series& s : data.series) {
    if (!data.postseason.empty() &&
        (wins[{s.round, s.winner}] != s.wins || wins[{s.round, s.loser}] != s.losses))
      problems.push_back(s.round + ": the games do not add up to the series' result");
  }
}

// What a team's games add up to.
struct Tally {
  std::vector<int> numbers;
  int wins = 0, losses = 0, runs = 0, runs_allowed = 0;
  long attendance = 0;
};

// A team's totals against what its games add up to, its managers' records against its own.
void check_team(const TeamTotals& t, const Tally& got, const std::vector<ManagerStint>& managers,
                std::vector<std::string>& problems) {
  // In the order played, so that a record after each game can be counted along them.
  for (std::size_t i = 0; i < got.numbers.size(); ++i) {
    if (got.numbers[i] != static_cast<int>(i + 1)) {
      problems.push_back(t.code + ": game numbers in the order played do not run 1.." +
                         std::to_string(got.numbers.size()) + " (game " + std::to_string(i + 1) +
                         " is number " + std::to_string(got.numbers[i]) + ")");
      break;
    }
  }
  const auto same = [&](std::string_view what, long from_games, long totals) {
    if (from_games != totals)
      problems.push_back(t.code + " " + std::string(what) + ": games " +
                         std::to_string(from_games) + ", totals " + std::to_string(totals));
  };
  same("W", got.wins, t.wins);
  same("L", got.losses, t.losses);
  same("R", got.runs, t.runs);
  same("RA", got.runs_allowed, t.runs_allowed);
  same("home attendance", got.attendance, t.attendance);
  if (t.official_attendance <= 0 || t.home_games <= 0)
    problems.push_back(t.code + ": no official attendance or home games");
  int manager_wins = 0, manager_losses = 0, stints = 0;
  for (const ManagerStint& m : managers) {
    if (m.code != t.code) continue;
    ++stints;
    if (m.stint != stints) problems.push_back(t.code + ": manager stints out of order");
    manager_wins += m.wins;
    manager_losses += m.losses;
  }
  if (stints == 0) problems.push_back(t.code + ": no manager");
  same("managers' W", manager_wins, t.wins);
  same("managers' L", manager_losses, t.losses);
}

// The pitchers' ids, each once and in order.
std::set<std::string> pitcher_ids(const SeasonData& data, std::vector<std::string>& problems) {
  std::set<std::string> pitchers;
  for (std::size_t i = 0; i < data.pitchers.size(); ++i) {
    if (i > 0 && !(data.pitchers[i - 1].id < data.pitchers[i].id))
      problems.push_back("pitchers not each once in the order of their ids at " +
                         data.pitchers[i].id);
    pitchers.insert(data.pitchers[i].id);
  }
  return pitchers;
}

}  // namespace

std::optional<std::vector<int>> innings_of(std::string_view line_score) {
  std::vector<int> runs;
  for (std::size_t i = 0; i < line_score.size(); ++i) {
    const char c = line_score[i];
    if (c == 'x') {
      runs.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      runs.push_back(c - '0');
    } else if (c == '(') {
      const std::size_t close = line_score.find(')', i);
      if (close == std::string_view::npos) return std::nullopt;
      const auto value = parse_number(line_score.substr(i + 1, close - i - 1), 10, 99);
      if (!value) return std::nullopt;
      runs.push_back(*value);
      i = close;
    } else {
      return std::nullopt;
    }
  }
  if (runs.empty()) return std::nullopt;
  return runs;
}

std::string schedule_key(int month, int day, std::string_view home, std::string_view visitor) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d %.3s %.3s", month, day, std::string(home).c_str(),
                std::string(visitor).c_str());
  return text;
}

std::string format_season_file(const SeasonData& data) {
  std::string text(kHeader);
  text += "#\n# Retrosheet's notice:\n#\n";
  text += comment_lines(teams::kRetrosheetNotice, "#");
  text += "#\n";
  text += comment_lines(teams::kDatabankNotice, "# ");
  for (const PlayedGame& g : data.played) {
    text += format_played(g) + '\n';
    text += format_detail(g.detail) + '\n';
  }
  for (const UnplayedGame& g : data.unplayed) {
    text += "N " + schedule_key(g.month, g.day, g.home, g.visitor) + '\n';
  }
  for (const TeamTotals& t : data.teams) {
    text +=
        joined({"T", t.code, std::to_string(t.rank), std::to_string(t.wins),
                std::to_string(t.losses), std::to_string(t.runs), std::to_string(t.runs_allowed),
                std::to_string(t.attendance), t.park, t.city, std::to_string(t.official_attendance),
                std::to_string(t.home_games), t.park_id}) +
        '\n';
  }
  for (const ManagerStint& m : data.managers) {
    text += joined({"M", m.code, std::to_string(m.stint), std::to_string(m.wins),
                    std::to_string(m.losses), m.name}) +
            '\n';
  }
  for (const AllStar& a : data.all_stars) text += joined({"A", a.code, a.name}) + '\n';
  for (const Award& a : data.awards) text += joined({"W", a.code, a.name, a.award}) + '\n';
  for (const Series& s : data.series) {
    text += joined({"P", s.round, s.winner, std::to_string(s.wins), s.loser,
                    std::to_string(s.losses)}) +
            '\n';
  }
  for (const PostseasonGame& p : data.postseason) {
    text += format_postseason(p) + '\n';
    text += format_detail(p.game.detail) + '\n';
  }
  for (const Pitcher& p : data.pitchers) text += joined({"Q", p.id, p.name}) + '\n';
  return text;
}

std::optional<SeasonData> parse_season_file(std::string_view text, std::string& error) {
  SeasonData data;
  PlayedGame* last_game = nullptr;
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (is_comment_line(line)) continue;
    std::string why;
    bool ok = false;
    PlayedGame* const above = std::exchange(last_game, nullptr);
    if (line.starts_with("G ")) {
      if (auto g = parse_played(line, why)) {
        data.played.push_back(std::move(*g));
        last_game = &data.played.back();
        ok = true;
      }
    } else if (line.starts_with("N ")) {
      if (auto g = parse_unplayed(line, why)) data.unplayed.push_back(std::move(*g)), ok = true;
    } else if (line.size() > 1 && line[1] == '|') {
      ok = parse_bar_record(line, data, above, why);
      if (ok && line[0] == 'S') last_game = &data.postseason.back().game;
    } else {
      why = "not a record";
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
  }
  return data;
}

std::vector<std::string> check_season(const SeasonData& data,
                                      const std::vector<std::string>& schedule_keys) {
  std::vector<std::string> problems;
  std::map<std::string, Tally> tally;
  const std::set<std::string> scheduled(schedule_keys.begin(), schedule_keys.end());
  std::set<std::string> taken;
  const auto take = [&](const std::string& key, const std::string& what) {
    if (!scheduled.contains(key)) {
      problems.push_back(what + ": no scheduled game " + key);
    } else if (!taken.insert(key).second) {
      problems.push_back(what + ": scheduled game " + key + " taken twice");
    }
  };
  const auto played_order = [](const PlayedGame& g) {
    return (g.month * 100 + g.day) * 3 + g.game_of_day;
  };
  for (std::size_t i = 1; i < data.played.size(); ++i) {
    if (played_order(data.played[i]) < played_order(data.played[i - 1])) {
      problems.push_back("games not in the order played at game " + std::to_string(i + 1));
      break;
    }
  }
  const std::set<std::string> pitchers = pitcher_ids(data, problems);
  check_postseason(data, pitchers, problems);
  for (const PlayedGame& g : data.played) {
    const std::string what = "game " + schedule_key(g.month, g.day, g.home, g.visitor) + " (" +
                             std::to_string(g.game_of_day) + ")";
    check_detail(g, what, pitchers, problems);
    if (g.home == g.visitor) problems.push_back(what + ": a team plays itself");
    if (g.home_runs == g.visitor_runs) problems.push_back(what + ": a tie");
    if (g.innings < 5) problems.push_back(what + ": fewer than five innings");
    if (g.scheduled_home != g.home && g.scheduled_home != g.visitor)
      problems.push_back(what + ": scheduled at a third team's park");
    const std::string& scheduled_visitor = g.scheduled_home == g.home ? g.visitor : g.home;
    take(schedule_key(g.scheduled_month, g.scheduled_day, g.scheduled_home, scheduled_visitor),
         what);
    Tally& home = tally[g.home];
    Tally& visitor = tally[g.visitor];
    home.numbers.push_back(g.home_number);
    visitor.numbers.push_back(g.visitor_number);
    home.runs += g.home_runs;
    home.runs_allowed += g.visitor_runs;
    visitor.runs += g.visitor_runs;
    visitor.runs_allowed += g.home_runs;
    (g.home_runs > g.visitor_runs ? home.wins : home.losses) += 1;
    (g.visitor_runs > g.home_runs ? visitor.wins : visitor.losses) += 1;
    if (g.attendance > 0) home.attendance += g.attendance;
  }
  for (const UnplayedGame& g : data.unplayed) {
    take(schedule_key(g.month, g.day, g.home, g.visitor), "unplayed game");
  }
  for (const std::string& key : schedule_keys) {
    if (!taken.contains(key))
      problems.push_back("scheduled game " + key + " neither played nor listed as never played");
  }
  std::set<std::string> with_totals;
  for (const TeamTotals& t : data.teams) {
    with_totals.insert(t.code);
    check_team(t, tally[t.code], data.managers, problems);
  }
  for (const league::Team& team : league::kTeams) {
    if (!with_totals.contains(std::string(team.code)))
      problems.push_back(std::string(team.code) + ": no season totals");
  }
  if (data.teams.size() != league::kTeamCount) problems.push_back("season totals not one per team");
  for (const Series& s : data.series) {
    if (s.wins <= s.losses) problems.push_back(s.round + ": the winner won fewer games");
  }
  return problems;
}

}  // namespace gd::tools
