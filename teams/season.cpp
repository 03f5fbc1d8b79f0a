#include "teams/season.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>

namespace gd::teams {
namespace {

using league::index_of_team;

using league::kTeamCount;
// A team's game numbers in the schedule run 1 to this.
constexpr std::size_t kScheduledGames = 162;
constexpr std::uint16_t kNoResult = 0xFFFF;

// The rows as the data file gives them, teams as indexes into teams().
struct SourceResult {
  std::uint8_t month, day, weekday, game_of_day;
  std::uint8_t home, visitor;
  std::uint8_t home_runs, visitor_runs, innings;
  char time;
  std::uint8_t scheduled_month, scheduled_day;
  bool at_scheduled_home;  // the home team is the schedule's
  // The numbers the home team and the visitor had for the scheduled game: the converter's tie
  // of the game to it.
  std::uint8_t home_scheduled_number, visitor_scheduled_number;
};
struct SourceTeamSeason {
  std::uint8_t team, rank, wins, losses;
  std::uint16_t runs, runs_allowed;
  std::uint32_t attendance;
};
struct SourceManager {
  std::uint8_t team;
  ManagerStint stint;
};
struct SourcePerson {
  std::uint8_t team;
  std::string_view name;
};
struct SourceAward {
  std::uint8_t team;
  Award award;
};

// Generated at build time from teams/data/season1991.txt by tools/season_table.
#include "teams/season1991_table.inc"

static_assert(league::is_team_order(kGeneratedTeamOrder),
              "the season table was generated for another team table");

constexpr std::size_t kResultSides = 2 * std::size(kSourceResults);

struct ResultTable {
  std::array<Result, kResultSides> results;
  // results[first[t]] .. results[first[t + 1] - 1] are team t's games.
  std::array<std::size_t, kTeamCount + 1> first;
  // results[of_scheduled[t * kScheduledGames + n - 1]] is the result of team t's scheduled
  // game number n; kNoResult for a game never played.
  std::array<std::uint16_t, kTeamCount * kScheduledGames> of_scheduled;
};

// Every game twice, once from each side, grouped by team, in the order played (the data
// file's, which season_table has checked), with the record after each game counted along.
consteval ResultTable build_results() {
  std::array<std::size_t, kTeamCount> count{};
  for (const SourceResult& s : kSourceResults) {
    if (s.home >= kTeamCount || s.visitor >= kTeamCount) throw "a team out of the team table";
    ++count[s.home];
    ++count[s.visitor];
  }
  ResultTable table{};
  table.of_scheduled.fill(kNoResult);
  const auto tie = [&](std::size_t team, std::uint8_t number, std::size_t result) {
    if (number < 1 || number > kScheduledGames) throw "a scheduled game number out of range";
    std::uint16_t& slot = table.of_scheduled[team * kScheduledGames + number - 1];
    if (slot != kNoResult) throw "two results for one scheduled game";
    slot = static_cast<std::uint16_t>(result);
  };
  std::array<std::size_t, kTeamCount> place{};
  std::array<std::uint8_t, kTeamCount> wins{}, losses{};
  for (std::size_t t = 0; t < kTeamCount; ++t) {
    place[t] = table.first[t];
    table.first[t + 1] = table.first[t] + count[t];
  }
  for (const SourceResult& s : kSourceResults) {
    const bool home_won = s.home_runs > s.visitor_runs;
    ++(home_won ? wins[s.home] : losses[s.home]);
    ++(home_won ? losses[s.visitor] : wins[s.visitor]);
    tie(s.home, s.home_scheduled_number, place[s.home]);
    tie(s.visitor, s.visitor_scheduled_number, place[s.visitor]);
    table.results[place[s.home]++] = {
        s.month,      s.day,          s.weekday,         s.game_of_day,   true,
        s.visitor,    s.home_runs,    s.visitor_runs,    s.innings,       s.time,
        wins[s.home], losses[s.home], s.scheduled_month, s.scheduled_day, s.at_scheduled_home};
    table.results[place[s.visitor]++] = {s.month,
                                         s.day,
                                         s.weekday,
                                         s.game_of_day,
                                         false,
                                         s.home,
                                         s.visitor_runs,
                                         s.home_runs,
                                         s.innings,
                                         s.time,
                                         wins[s.visitor],
                                         losses[s.visitor],
                                         s.scheduled_month,
                                         s.scheduled_day,
                                         !s.at_scheduled_home};
  }
  return table;
}

constexpr ResultTable kResults = build_results();

// A team's rows of a table grouped by team: [first, end).
template <typename Row, std::size_t N>
consteval std::array<std::size_t, kTeamCount + 1> firsts_of(const Row (&rows)[N]) {
  std::array<std::size_t, kTeamCount + 1> first{};
  std::size_t row = 0;
  for (std::size_t t = 0; t < kTeamCount; ++t) {
    first[t] = row;
    while (row < N && rows[row].team == t) ++row;
  }
  if (row != N) throw "rows not grouped by team in the team table's order";
  first[kTeamCount] = N;
  return first;
}

template <typename Out, typename Row, std::size_t N, typename Take>
consteval std::array<Out, N> column_of(const Row (&rows)[N], Take take) {
  std::array<Out, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = take(rows[i]);
  return out;
}

constexpr auto kManagerFirst = firsts_of(kSourceManagers);
constexpr auto kAllStarFirst = firsts_of(kSourceAllStars);
constexpr auto kAwardFirst = firsts_of(kSourceAwards);
constexpr auto kManagers =
    column_of<ManagerStint>(kSourceManagers, [](const SourceManager& m) { return m.stint; });
constexpr auto kAllStars =
    column_of<std::string_view>(kSourceAllStars, [](const SourcePerson& p) { return p.name; });
constexpr auto kAwards =
    column_of<Award>(kSourceAwards, [](const SourceAward& a) { return a.award; });

template <typename T, std::size_t N>
std::span<const T> team_rows(const std::array<T, N>& rows,
                             const std::array<std::size_t, kTeamCount + 1>& first, std::size_t t) {
  return std::span<const T>(rows).subspan(first[t], first[t + 1] - first[t]);
}

struct SeasonTable {
  std::array<TeamSeason, kTeamCount> seasons;
};

SeasonTable build_seasons() {
  SeasonTable table{};
  for (const SourceTeamSeason& s : kSourceTeamSeasons) {
    table.seasons[s.team] = {s.rank,
                             s.wins,
                             s.losses,
                             s.runs,
                             s.runs_allowed,
                             s.attendance,
                             league::kTeams[s.team].park,
                             league::kTeams[s.team].city,
                             team_rows(kManagers, kManagerFirst, s.team),
                             team_rows(kAllStars, kAllStarFirst, s.team),
                             team_rows(kAwards, kAwardFirst, s.team)};
  }
  return table;
}

}  // namespace

std::span<const Result> results_of(const Team& team) {
  const std::size_t t = index_of_team(team);
  if (t >= kTeamCount) return {};
  return std::span<const Result>(kResults.results)
      .subspan(kResults.first[t], kResults.first[t + 1] - kResults.first[t]);
}

const Result* result_of(const Team& team, const Game& game) {
  const std::size_t t = index_of_team(team);
  if (t >= kTeamCount || game.number < 1 || game.number > kScheduledGames) return nullptr;
  const std::uint16_t at = kResults.of_scheduled[t * kScheduledGames + game.number - 1];
  return at == kNoResult ? nullptr : &kResults.results[at];
}

const TeamSeason& season_of(const Team& team) {
  static const SeasonTable table = build_seasons();
  static const TeamSeason none{};
  const std::size_t t = index_of_team(team);
  return t < kTeamCount ? table.seasons[t] : none;
}

std::span<const Series> postseason() { return kSeries; }

Date last_game_date() {
  // Taken during compilation, so that the rows as the data file gives them need not be kept.
  constexpr Date kLast{kSourceResults[std::size(kSourceResults) - 1].month,
                       kSourceResults[std::size(kSourceResults) - 1].day};
  return kLast;
}

std::string winning_percentage(int wins, int losses) {
  const int games = wins + losses;
  const int thousandths = games == 0 ? 0 : (wins * 1000 * 2 + games) / (games * 2);
  char text[16];
  if (thousandths >= 1000) return "1.000";
  std::snprintf(text, sizeof text, ".%03d", thousandths);
  return text;
}

}  // namespace gd::teams
