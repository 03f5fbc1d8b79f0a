#include "teams/schedule.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

namespace gd::teams {
namespace {

constexpr std::array<Team, 26> kTeams = {{
    {"ALE-BAL", "Baltimore Orioles", "American", "East", "BAL"},
    {"ALE-BOS", "Boston Red Sox", "American", "East", "BOS"},
    {"ALE-CLE", "Cleveland Indians", "American", "East", "CLE"},
    {"ALE-DET", "Detroit Tigers", "American", "East", "DET"},
    {"ALE-MIL", "Milwaukee Brewers", "American", "East", "MIL"},
    {"ALE-NY", "New York Yankees", "American", "East", "NYA"},
    {"ALE-TOR", "Toronto Blue Jays", "American", "East", "TOR"},
    {"ALW-CAL", "California Angels", "American", "West", "CAL"},
    {"ALW-CHI", "Chicago White Sox", "American", "West", "CHA"},
    {"ALW-KC", "Kansas City Royals", "American", "West", "KCA"},
    {"ALW-MIN", "Minnesota Twins", "American", "West", "MIN"},
    {"ALW-OAK", "Oakland Athletics", "American", "West", "OAK"},
    {"ALW-SEA", "Seattle Mariners", "American", "West", "SEA"},
    {"ALW-TEX", "Texas Rangers", "American", "West", "TEX"},
    {"NLE-CHI", "Chicago Cubs", "National", "East", "CHN"},
    {"NLE-MON", "Montreal Expos", "National", "East", "MON"},
    {"NLE-NY", "New York Mets", "National", "East", "NYN"},
    {"NLE-PHI", "Philadelphia Phillies", "National", "East", "PHI"},
    {"NLE-PIT", "Pittsburgh Pirates", "National", "East", "PIT"},
    {"NLE-STL", "St. Louis Cardinals", "National", "East", "SLN"},
    {"NLW-ATL", "Atlanta Braves", "National", "West", "ATL"},
    {"NLW-CIN", "Cincinnati Reds", "National", "West", "CIN"},
    {"NLW-HOU", "Houston Astros", "National", "West", "HOU"},
    {"NLW-LA", "Los Angeles Dodgers", "National", "West", "LAN"},
    {"NLW-SD", "San Diego Padres", "National", "West", "SDN"},
    {"NLW-SF", "San Francisco Giants", "National", "West", "SFN"},
}};

// One game as the data file gives it: seen from neither side.
struct SourceGame {
  std::uint8_t month;
  std::uint8_t day;
  std::uint8_t weekday;
  std::string_view home;
  std::uint8_t home_number;
  std::string_view visitor;
  std::uint8_t visitor_number;
  bool night;
};

// Generated at build time from teams/data/schedule1991.txt by tools/schedule_table.
constexpr SourceGame kSourceGames[] = {
#include "teams/schedule1991_table.inc"
};

constexpr std::size_t kGameSides = 2 * std::size(kSourceGames);

// The table is built during compilation, where every step counts against the compiler's
// evaluation limit (clang's is about a million), so codes are compared as numbers and the
// games are placed by counting rather than by sorting.
consteval std::uint32_t code_key(std::string_view code) {
  std::uint32_t key = 0;
  for (const char c : code) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

consteval std::array<std::uint32_t, kTeams.size()> team_code_keys() {
  std::array<std::uint32_t, kTeams.size()> keys{};
  for (std::size_t i = 0; i < kTeams.size(); ++i) keys[i] = code_key(kTeams[i].code);
  return keys;
}

constexpr std::array<std::uint32_t, kTeams.size()> kTeamCodeKeys = team_code_keys();

// Unknown codes cannot reach here (the generator checks them), but if one did, the
// throw makes the table's constant evaluation, and so the build, fail.
consteval std::uint8_t index_of_code(std::string_view code) {
  const std::uint32_t key = code_key(code);
  for (std::size_t i = 0; i < kTeamCodeKeys.size(); ++i) {
    if (kTeamCodeKeys[i] == key) return static_cast<std::uint8_t>(i);
  }
  throw "unknown team code in the schedule table";
}

struct ScheduleTable {
  std::array<Game, kGameSides> games;
  // games[first[t]] .. games[first[t + 1] - 1] are team t's games.
  std::array<std::size_t, kTeams.size() + 1> first;
};

// Every game twice, once from each side, grouped by team. Within a team the games keep
// the data file's order, which schedule_table has checked to be date order.
consteval ScheduleTable build_table() {
  struct Sides {
    std::uint8_t home, visitor;
  };
  std::array<Sides, std::size(kSourceGames)> sides{};
  std::array<std::size_t, kTeams.size()> count{};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    sides[i] = {index_of_code(kSourceGames[i].home), index_of_code(kSourceGames[i].visitor)};
    ++count[sides[i].home];
    ++count[sides[i].visitor];
  }
  ScheduleTable table{};
  std::array<std::size_t, kTeams.size()> place{};
  for (std::size_t t = 0; t < kTeams.size(); ++t) {
    place[t] = table.first[t];
    table.first[t + 1] = table.first[t] + count[t];
  }
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const SourceGame& s = kSourceGames[i];
    const auto [home, visitor] = sides[i];
    const Game at_home{s.month, s.day, s.weekday, true, s.night, visitor, s.home_number};
    const Game away{s.month, s.day, s.weekday, false, s.night, home, s.visitor_number};
    table.games[place[home]++] = at_home;
    table.games[place[visitor]++] = away;
  }
  return table;
}

constexpr ScheduleTable kTable = build_table();

// The team's index in kTeams, or kTeams.size() if it is not one of them.
std::size_t index_of_team(const Team& team) {
  for (std::size_t i = 0; i < kTeams.size(); ++i) {
    if (&kTeams[i] == &team || kTeams[i].program == team.program) return i;
  }
  return kTeams.size();
}

}  // namespace

std::span<const Team> teams() { return kTeams; }

const Team* find_team(std::string_view program) {
  const auto* found = std::find_if(kTeams.begin(), kTeams.end(),
                                   [program](const Team& t) { return t.program == program; });
  return found == kTeams.end() ? nullptr : found;
}

std::span<const Game> games_of(const Team& team) {
  const std::size_t t = index_of_team(team);
  if (t == kTeams.size()) return {};
  return std::span<const Game>(kTable.games)
      .subspan(kTable.first[t], kTable.first[t + 1] - kTable.first[t]);
}

}  // namespace gd::teams
