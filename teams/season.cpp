/*
 * Turns the compiled-in season rows into views by team. The game results are expanded into one
 * shared table on first use, holding each game from both sides together with an index by scheduled
 * number; results_of and result_of both read it. The managers, All-Stars and awards are split by
 * team during compilation, and season_of ties them to the team's totals. The remaining functions
 * read the compiled rows directly. The spans, pointers and references returned to stored rows stay
 * valid while the program runs.
 */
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
// Lies beyond any index in use: each result takes its own slot, and 26 teams times 162 games make
// at most 4212.
constexpr std::uint16_t kNoResult = 0xFFFF;

// The rows as the data file gives them, teams as indexes into teams().
struct SourceTeamSeason {
  std::uint8_t team, rank, wins, losses;
  std::uint16_t runs, runs_allowed;
  std::uint32_t attendance;
  std::uint8_t home_games;
  std::string_view park_id;
};
// In this and the next two types the team serves only to group the rows; column_of drops it once
// the group bounds are known.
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

static_assert(sizeof kLineScores <= 0x10000, "line scores beyond a 16-bit offset");
// Strictly less, so that kNoPitcher can never be the index of a real pitcher.
static_assert(std::size(kPitchers) < kNoPitcher, "more pitchers than a 16-bit index holds");

constexpr std::size_t kResultSides = 2 * std::size(kGames);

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
// Made once at run time: in the program's file it would weigh more than the games themselves.
constexpr void fill_results(ResultTable& table, std::span<const PlayedGame> games) {
  // First pass: count each team's games, so that its block can be laid out before any result is
  // placed.
  std::array<std::size_t, kTeamCount> count{};
  for (const PlayedGame& s : games) {
    if (s.home >= kTeamCount || s.visitor >= kTeamCount) throw "a team out of the team table";
    ++count[s.home];
    ++count[s.visitor];
  }
  table.of_scheduled.fill(kNoResult);
  const auto tie = [&](std::size_t team, std::uint8_t number, std::size_t result) {
    if (number < 1 || number > kScheduledGames) throw "a scheduled game number out of range";
    // Numbers begin at 1, hence the - 1: team 2's game 5 is slot 2 * 162 + 4 = 328.
    std::uint16_t& slot = table.of_scheduled[team * kScheduledGames + number - 1];
    if (slot != kNoResult) throw "two results for one scheduled game";
    slot = static_cast<std::uint16_t>(result);
  };
  std::array<std::size_t, kTeamCount> place{};
  std::array<std::uint8_t, kTeamCount> wins{}, losses{};
  // Counts of 162 and 161 give blocks starting at 0, 162 and 323. first[0] is never written here,
  // so the caller has to pass a zeroed table. place starts as a copy of the block starts and moves
  // on as results are added.
  for (std::size_t t = 0; t < kTeamCount; ++t) {
    place[t] = table.first[t];
    table.first[t + 1] = table.first[t] + count[t];
  }
  for (std::size_t game = 0; game < games.size(); ++game) {
    const PlayedGame& s = games[game];
    const bool home_won = s.home_runs > s.visitor_runs;
    // Counted before the rows are written, so each result carries the record including its own
    // game.
    ++(home_won ? wins[s.home] : losses[s.home]);
    ++(home_won ? losses[s.visitor] : wins[s.visitor]);
    // Must come before the rows below, whose ++ moves place past the index that is stored here.
    tie(s.home, s.home_scheduled_number, place[s.home]);
    tie(s.visitor, s.visitor_scheduled_number, place[s.visitor]);
    const auto index = static_cast<std::uint16_t>(game);
    table.results[place[s.home]++] = {
        s.month,      s.day,          s.weekday,         s.game_of_day,   true,
        s.visitor,    s.home_runs,    s.visitor_runs,    s.innings,       s.time,
        wins[s.home], losses[s.home], s.scheduled_month, s.scheduled_day, s.at_scheduled_home,
        index};
    // The visitor's view of the same game: opponent, runs and record change sides, and the
    // scheduled home flag is negated. Both rows keep the same index back into the games.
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
                                         !s.at_scheduled_home,
                                         index};
  }
}

// The table's own checks (a team out of range, two results for one game) stop the build.
static_assert([] {
  // This table exists only during compilation; the last bound equals the number of sides when
  // every game was counted twice.
  ResultTable table{};
  fill_results(table, kGames);
  return table.first[kTeamCount] == kResultSides;
}());

const ResultTable& result_table() {
  // Made once, on the first call, and never freed, so that spans and pointers into it hold until
  // the program ends.
  static const ResultTable* const table = [] {
    auto* made = new ResultTable{};
    fill_results(*made, games_played());
    return made;
  }();
  return *table;
}

// A team's rows of a table grouped by team: [first, end).
template <typename Row, std::size_t N>
consteval std::array<std::size_t, kTeamCount + 1> firsts_of(const Row (&rows)[N]) {
  // Rows of teams 0, 0, 2 give the bounds 0, 2, 2, 3: a team without rows gets an empty range.
  // Rows of teams 0, 2, 1 leave the last one unreached, and the throw then fails the build.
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

// Copies one member out of each row, in the same order, so the bounds from firsts_of fit the new
// array too.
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

// The span points into `rows`, so the array must outlive it; the ones passed here are constants of
// the whole program.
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
    // Filled by position, so this order has to follow the members of TeamSeason.
    table.seasons[s.team] = {s.rank,
                             s.wins,
                             s.losses,
                             s.runs,
                             s.runs_allowed,
                             s.attendance,
                             s.home_games,
                             league::kTeams[s.team].park,
                             s.park_id,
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
  const ResultTable& results = result_table();
  return std::span<const Result>(results.results)
      .subspan(results.first[t], results.first[t + 1] - results.first[t]);
}

// Only the number is read from `game`, and numbers are counted per team, so `game` has to be one
// of this team's own. The result is null for an unknown team, a number outside 1 to 162 or a game
// never played.
const Result* result_of(const Team& team, const Game& game) {
  const std::size_t t = index_of_team(team);
  if (t >= kTeamCount || game.number < 1 || game.number > kScheduledGames) return nullptr;
  const ResultTable& results = result_table();
  const std::uint16_t at = results.of_scheduled[t * kScheduledGames + game.number - 1];
  return at == kNoResult ? nullptr : &results.results[at];
}

const TeamSeason& season_of(const Team& team) {
  static const SeasonTable table = build_seasons();
  // An unknown team gets this zeroed season, so the reference returned is always valid.
  static const TeamSeason none{};
  const std::size_t t = index_of_team(team);
  return t < kTeamCount ? table.seasons[t] : none;
}

std::span<const Series> postseason() { return kSeries; }

std::span<const PlayedGame> postseason_games() { return kPostseasonGames; }

SeriesGame series_game(std::size_t postseason_game) {
  return postseason_game < std::size(kSeriesGames) ? kSeriesGames[postseason_game] : SeriesGame{};
}

std::span<const PlayedGame> games_played() { return kGames; }

std::span<const std::string_view> pitchers() { return kPitchers; }

// kNoPitcher lies past the end of the table, as asserted above, and so gives an empty name.
std::string_view pitcher_name(std::uint16_t pitcher) {
  return pitcher < std::size(kPitchers) ? kPitchers[pitcher] : std::string_view{};
}

std::string_view visitor_line_score(const PlayedGame& game) {
  return std::string_view(kLineScores).substr(game.line_score, game.visitor_line_size);
}

// The two line scores lie side by side: with offset 100 and sizes 9 and 9, the visitor's is 100 to
// 108 and the home team's 109 to 117.
std::string_view home_line_score(const PlayedGame& game) {
  return std::string_view(kLineScores)
      .substr(game.line_score + game.visitor_line_size, game.home_line_size);
}

// One entry per inning, with -1 for an 'x': "01(12)x" gives 0, 1, 12, -1. The inner loop stops on
// the ')' and the outer ++i steps over it.
std::vector<int> innings_of(std::string_view line_score) {
  std::vector<int> runs;
  for (std::size_t i = 0; i < line_score.size(); ++i) {
    const char c = line_score[i];
    if (c == '(') {
      // An inning of ten runs or more; season_table has checked its digits.
      int inning = 0;
      for (++i; i < line_score.size() && line_score[i] != ')'; ++i)
        inning = inning * 10 + (line_score[i] - '0');
      runs.push_back(inning);
    } else {
      runs.push_back(c == 'x' ? -1 : c - '0');
    }
  }
  return runs;
}

PitcherRecord pitcher_record(std::span<const PlayedGame> games, std::size_t last,
                             std::uint16_t pitcher) {
  PitcherRecord record;
  // Without this, every game that had no save would match the marker and count as one.
  if (pitcher == kNoPitcher) return record;
  // `last` is included, so the record is the one after that game; a `last` past the end stops at
  // the final game.
  for (std::size_t g = 0; g <= last && g < games.size(); ++g) {
    record.wins += games[g].winner == pitcher ? 1 : 0;
    record.losses += games[g].loser == pitcher ? 1 : 0;
    record.saves += games[g].saver == pitcher ? 1 : 0;
  }
  return record;
}

// Relies on the games being in the order played, with at least one of them.
Date last_game_date() {
  return {kGames[std::size(kGames) - 1].month, kGames[std::size(kGames) - 1].day};
}

std::string winning_percentage(int wins, int losses) {
  const int games = wins + losses;
  // Adding half the divisor rounds to the nearest thousandth, halves upward: 2-1 gives 4003 / 6 =
  // 667, and 1-15 gives 2016 / 32 = 63, printed as ".063". No games at all give ".000" without a
  // division by zero.
  const int thousandths = games == 0 ? 0 : (wins * 1000 * 2 + games) / (games * 2);
  char text[16];
  if (thousandths >= 1000) return "1.000";
  std::snprintf(text, sizeof text, ".%03d", thousandths);
  return text;
}

}  // namespace gd::teams
