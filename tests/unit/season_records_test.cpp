// The season as records: the standings' rows and title on a few dates whose races are known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teams/formats.h"
#include "teams/season_records.h"
#include "teams/standings.h"

namespace gd::teams {
namespace {

std::string row_text(const Table& table, std::size_t row) {
  std::string text;
  for (const Cell& cell : table.rows[row]) text += cell.value + '|';
  return text;
}

TEST(SeasonRecords, StandingsRowsATeamInTheirDivisionsOrder) {
  struct Case {
    int month, day;
    std::size_t row;
    std::string text;
  };
  const std::vector<Case> cases = {
      // The final standings: Toronto won the AL East by 7, the Twins the West by 8.
      {10, 6, 0, "1991-10-06|American|East|1|false|TOR|Toronto Blue Jays|91|71|0.562|0|"},
      {10, 6, 1, "1991-10-06|American|East|2|true|BOS|Boston Red Sox|84|78|0.519|7|"},
      {10, 6, 7, "1991-10-06|American|West|1|false|MIN|Minnesota Twins|95|67|0.586|0|"},
      {10, 6, 20, "1991-10-06|National|West|1|false|ATL|Atlanta Braves|94|68|0.580|0|"},
      {10, 6, 21, "1991-10-06|National|West|2|false|LAN|Los Angeles Dodgers|93|69|0.574|1|"},
      // Before the first game every team is 0-0.
      {4, 1, 0, "1991-04-01|American|East|1|true|BAL|Baltimore Orioles|0|0|0.000|0|"},
  };
  for (const Case& c : cases) {
    const Table table = standings_table(c.month, c.day);
    ASSERT_EQ(table.rows.size(), 26u);
    EXPECT_EQ(row_text(table, c.row), c.text);
  }
}

TEST(SeasonRecords, StandingsTitles) {
  EXPECT_EQ(standings_title(4, 1), "Standings before the season");
  EXPECT_EQ(standings_title(4, 8), "Standings after Apr 8");
  EXPECT_EQ(standings_title(8, 13), "Standings after Aug 13");
  EXPECT_EQ(standings_title(10, 6), "Final standings");
  EXPECT_EQ(standings_title(10, 27), "Final standings");
}

}  // namespace
}  // namespace gd::teams
