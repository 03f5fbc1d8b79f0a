#include "teams/schedule.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace gd::teams {
namespace {

using league::kTeamCount;
using league::kTeams;

// One game as the data file gives it: seen from neither side, teams as indexes into kTeams.
struct SourceGame {
  std::uint8_t month;
  std::uint8_t day;
  std::uint8_t weekday;
  std::uint8_t home;
  std::uint8_t home_number;
  std::uint8_t visitor;
  std::uint8_t visitor_number;
  bool night;
};

// Generated at build time from teams/data/schedule1991.txt by tools/schedule_table: the rows
// (kSourceGames) and the team order their indexes were written in (kGeneratedTeamOrder).
#include "teams/schedule1991_table.inc"

static_assert(league::is_team_order(kGeneratedTeamOrder),
              "the schedule table was generated for another team table");

constexpr std::size_t kGameSides = 2 * std::size(kSourceGames);

struct ScheduleTable {
  std::array<Game, kGameSides> games;
  // games[first[t]] .. games[first[t + 1] - 1] are team t's games.
  std::array<std::size_t, kTeamCount + 1> first;
};

// Every game twice, once from each side, grouped by team. Within a team the games keep
// the data file's order, which schedule_table has checked to be date order. Built during
// compilation, where every step counts against the compiler's limit, so the games are placed
// by counting rather than by sorting.
consteval ScheduleTable build_table() {
  std::array<std::size_t, kTeamCount> count{};
  for (const SourceGame& s : kSourceGames) {
    // The throw makes the table's constant evaluation, and so the build, fail.
    if (s.home >= kTeamCount || s.visitor >= kTeamCount) throw "a team out of the team table";
    ++count[s.home];
    ++count[s.visitor];
  }
  ScheduleTable table{};
  std::array<std::size_t, kTeamCount> place{};
  for (std::size_t t = 0; t < kTeamCount; ++t) {
    place[t] = table.first[t];
    table.first[t + 1] = table.first[t] + count[t];
  }
  for (const SourceGame& s : kSourceGames) {
    const Game at_home{s.month, s.day, s.weekday, true, s.night, s.visitor, s.home_number};
    const Game away{s.month, s.day, s.weekday, false, s.night, s.home, s.visitor_number};
    table.games[place[s.home]++] = at_home;
    table.games[place[s.visitor]++] = away;
  }
  return table;
}

constexpr ScheduleTable kTable = build_table();

}  // namespace

std::span<const Team> teams() { return kTeams; }

const Team* find_team(std::string_view program) { return league::find_team(program); }

std::span<const Game> games_of(const Team& team) {
  const std::size_t t = league::index_of_team(team);
  if (t == kTeamCount) return {};
  return std::span<const Game>(kTable.games)
      .subspan(kTable.first[t], kTable.first[t + 1] - kTable.first[t]);
}

}  // namespace gd::teams
