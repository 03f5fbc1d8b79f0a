// The names a team goes by on the command line, and the table of them that --list, --help and
// the manual page show.
#include "teams/team_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(TeamNames, EveryNameATeamGoesByPicksIt) {
  struct Case {
    const char* name;
    const char* program;  // nullptr: none
  };
  const Case cases[] = {
      {"ALW-MIN", "ALW-MIN"},
      {"alw-min", "ALW-MIN"},
      {"Alw-Min", "ALW-MIN"},
      {"MIN", "ALW-MIN"},
      {"min", "ALW-MIN"},
      {"twins", "ALW-MIN"},
      {"Twins", "ALW-MIN"},
      {"Minnesota Twins", "ALW-MIN"},
      {"  minnesota   twins ", "ALW-MIN"},
      {"11", "ALW-MIN"},
      {"1", "ALE-BAL"},
      {"26", "NLW-SF"},
      {"CHA", "ALW-CHI"},
      {"CWS", "ALW-CHI"},
      {"white sox", "ALW-CHI"},
      {"CHN", "NLE-CHI"},
      {"cubs", "NLE-CHI"},
      {"NYA", "ALE-NY"},
      {"NYM", "NLE-NY"},
      {"St. Louis Cardinals", "NLE-STL"},
      {"st louis cardinals", "NLE-STL"},
      {"blue jays", "ALE-TOR"},
      {"Red Sox", "ALE-BOS"},
      {"LAN", "NLW-LA"},
      {"LA", "NLW-LA"},
      // Names that are no team's or more than one's.
      {"", nullptr},
      {"0", nullptr},
      {"27", nullptr},
      {"011", nullptr},
      {"Chicago", nullptr},
      {"New York", nullptr},
      {"Sox", nullptr},
      {"twin", nullptr},
      {"ALE-BALL", nullptr},
      {"gamedays-team", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\"");
    const gd::teams::Team* team = gd::teams::team_named(c.name);
    if (c.program == nullptr) {
      EXPECT_EQ(team, nullptr) << team->program;
    } else {
      ASSERT_NE(team, nullptr);
      EXPECT_EQ(team->program, c.program);
    }
  }
}

// Each team's number, program name, code and name are on its line of the table, and each
// of them names that team.
TEST(TeamNames, TheTableHasALineATeamWhoseNamesPickIt) {
  std::istringstream list(gd::teams::team_list(""));
  std::size_t count = 0;
  for (std::string line; std::getline(list, line); ++count) {
    SCOPED_TRACE(line);
    ASSERT_LT(count, gd::teams::teams().size());
    const gd::teams::Team& team = gd::teams::teams()[count];
    std::istringstream words(line);
    std::string number, program, code;
    words >> number >> program >> code;
    std::string name;
    std::getline(words >> std::ws, name);
    EXPECT_EQ(number, std::to_string(count + 1));
    EXPECT_EQ(program, team.program);
    EXPECT_EQ(code, team.code);
    EXPECT_EQ(name, team.name);
    for (const std::string& each : {number, program, code, name}) {
      EXPECT_EQ(gd::teams::team_named(each), &team) << each;
    }
  }
  EXPECT_EQ(count, 26u);
}

// The manual page shows the same table (its hyphens escaped, as roff wants them).
TEST(TeamNames, TheManualPageShowsTheTable) {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                    "man" / "gamedays-team.1";
  std::ifstream in(path);
  std::ostringstream page;
  page << in.rdbuf();
  ASSERT_FALSE(page.str().empty()) << "cannot read " << path;
  std::istringstream list(gd::teams::team_list("  "));
  for (std::string line; std::getline(list, line);) {
    std::string escaped;
    for (const char c : line) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.str().find("\n" + escaped + "\n"), std::string::npos) << line;
  }
}

}  // namespace
