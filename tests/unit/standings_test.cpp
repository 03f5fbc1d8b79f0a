/*
 * Checks how a division race is ordered and which place one team holds in it, with a table of
 * cases for each. The first test passes race entries through ranked and cuts the result down to
 * Rows, so a single comparison covers both order and figures. The second does no ranking: it gives
 * place_in standings written out by hand, games behind included. The tests share only the types,
 * no state.
 */
#include "teams/standings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gd::teams::RaceEntry;
using gd::teams::Standing;

// The defaulted equality lets EXPECT_EQ compare whole vectors, so the right teams in the wrong
// order fail too.
struct Row {
  int team, wins, losses, halves;
  friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> rows_of(const std::vector<Standing>& standings) {
  std::vector<Row> rows;
  rows.reserve(standings.size());
  for (const Standing& s : standings)
    rows.push_back({s.team, s.wins, s.losses, s.games_behind_halves});
  return rows;
}

// Row has no printer of its own, so a failed comparison adds this text: {1, 10, 6, 1} reads
// "1:10-6/1 ".
std::string text_of(const std::vector<Row>& rows) {
  std::string text;
  for (const Row& r : rows) {
    text += std::to_string(r.team) + ":" + std::to_string(r.wins) + "-" + std::to_string(r.losses) +
            "/" + std::to_string(r.halves) + " ";
  }
  return text;
}

// Races crafted to tell each rule from the next: the percentage before the wins, the wins
// before the tie-break, the final rank only once the race is over (whatever the names say),
// and the games behind in half games.
TEST(Standings, RanksByPercentageThenWinsThenRankOrName) {
  struct Case {
    const char* what;
    // Filled by position: team, wins, losses, final rank, name.
    std::vector<RaceEntry> entries;
    bool over;
    // The last figure is the leader's extra wins plus the team's extra losses: 9-7 behind 10-5
    // gives 1 + 2 = 3. It can be negative, as for 0-0 behind 1-3: 1 - 3 = -2.
    std::vector<Row> expected;
  };
  // clang-format off
  const Case cases[] = {
      {"the better percentage first, though fewer wins",
       {{0, 10, 5, 1, "A"}, {1, 9, 4, 2, "B"}}, false,
       {{1, 9, 4, 0}, {0, 10, 5, 0}}},
      {"a half game behind",
       {{0, 10, 5, 2, "A"}, {1, 10, 6, 1, "B"}}, false,
       {{0, 10, 5, 0}, {1, 10, 6, 1}}},
      {"one and a half games behind, from the leader's wins and losses",
       {{0, 9, 7, 1, "A"}, {1, 10, 5, 2, "B"}}, false,
       {{1, 10, 5, 0}, {0, 9, 7, 3}}},
      {"the same percentage: more wins first",
       {{0, 9, 9, 1, "A"}, {1, 10, 10, 2, "B"}}, false,
       {{1, 10, 10, 0}, {0, 9, 9, 0}}},
      {"the same record while the race is on: by name, not by rank",
       {{0, 84, 78, 1, "Zebras"}, {1, 84, 78, 2, "Ants"}}, false,
       {{1, 84, 78, 0}, {0, 84, 78, 0}}},
      {"the same record once it is over: by the final rank, not by name",
       {{0, 84, 78, 2, "Ants"}, {1, 84, 78, 1, "Zebras"}}, true,
       {{1, 84, 78, 0}, {0, 84, 78, 0}}},
      {"a team without a game goes by its wins: below one that has won",
       {{0, 0, 0, 1, "A"}, {1, 1, 3, 2, "B"}}, false,
       {{1, 1, 3, 0}, {0, 0, 0, -2}}},
      {"nobody has played: by name",
       {{0, 0, 0, 1, "B"}, {1, 0, 0, 2, "A"}, {2, 0, 0, 3, "C"}}, false,
       {{1, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}},
      {"percentages that differ only past the third digit: fewer wins, yet better",
       {{0, 334, 336, 1, "A"}, {1, 333, 334, 2, "B"}}, false,
       {{1, 333, 334, 0}, {0, 334, 336, 1}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Row> rows = rows_of(gd::teams::ranked(c.entries, c.over));
    EXPECT_EQ(rows, c.expected) << text_of(rows);
  }
}

// The place counts only the teams with a better percentage; a tie is any other with the same,
// whatever order the tie-break gave them.
TEST(Standings, PlacesCountBetterTeamsAndSayTies) {
  struct Case {
    const char* what;
    std::vector<Standing> standings;  // ranked
    int team;
    // Two teams tied for second both get 2 and the next gets 4; 0 means the team is not in the
    // standings.
    int place;
    bool tied, alone_in_first;
    // The team's own figure, except alone in first, where it is the second team's, or 0 without
    // one. A tie need not give 0: 10-5 against 20-10 is 10 - 5 = 5.
    int halves;
  };
  // clang-format off
  const std::vector<Standing> race = {
      {3, 95, 67, 0}, {1, 87, 75, 16}, {2, 87, 75, 16}, {0, 84, 78, 22}, {4, 84, 77, 21}};
  const Case cases[] = {
      {"alone in first: the margin over the second", race, 3, 1, false, true, 16},
      {"tied for second, ranked second", race, 1, 2, true, false, 16},
      {"tied for second, ranked third", race, 2, 2, true, false, 16},
      {"fourth behind a tie, by half a game", race, 4, 4, false, false, 21},
      {"fifth", race, 0, 5, false, false, 22},
      {"tied for first", {{0, 10, 5, 0}, {1, 10, 5, 0}}, 1, 1, true, false, 0},
      {"the same percentage from other records is a tie",
       {{0, 20, 10, 0}, {1, 10, 5, 5}}, 1, 1, true, false, 5},
      {"alone in a division of one", {{0, 10, 5, 0}}, 0, 1, false, true, 0},
      {"not in the race", race, 9, 0, false, false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The team is found by its number, not its position: team 3 is the first entry of race.
    const gd::teams::DivisionPlace place =
        gd::teams::place_in(c.standings, static_cast<std::size_t>(c.team));
    EXPECT_EQ(place.place, c.place);
    EXPECT_EQ(place.tied, c.tied);
    EXPECT_EQ(place.alone_in_first, c.alone_in_first);
    EXPECT_EQ(place.halves, c.halves);
  }
}

}  // namespace
