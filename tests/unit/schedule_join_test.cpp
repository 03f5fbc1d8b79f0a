#include "tools/schedule_join.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/schedule_format.h"
#include "tools/season_format.h"

namespace {

using gd::tools::PlayedGame;
using gd::tools::ScheduledGame;

int number(std::string_view text) { return std::stoi(std::string(text)); }

// "0421 BOS CLE": a scheduled game, the home team first.
ScheduledGame scheduled(std::string_view text) {
  ScheduledGame game;
  game.month = static_cast<std::uint8_t>(number(text.substr(0, 2)));
  game.day = static_cast<std::uint8_t>(number(text.substr(2, 2)));
  game.home = std::string(text.substr(5, 3));
  game.visitor = std::string(text.substr(9, 3));
  return game;
}

// "0813 2 BOS CLE": a game played, the game of the day after the date.
PlayedGame played(std::string_view text) {
  PlayedGame game;
  game.month = static_cast<std::uint8_t>(number(text.substr(0, 2)));
  game.day = static_cast<std::uint8_t>(number(text.substr(2, 2)));
  game.game_of_day = static_cast<std::uint8_t>(number(text.substr(5, 1)));
  game.home = std::string(text.substr(7, 3));
  game.visitor = std::string(text.substr(11, 3));
  return game;
}

// "0421 BOS": the scheduled game a played one was tied to, by its date and home team.
std::string tie_of(const PlayedGame& game) {
  char date[8];
  std::snprintf(date, sizeof date, "%02u%02u ", unsigned{game.scheduled_month},
                unsigned{game.scheduled_day});
  return date + game.scheduled_home;
}

std::string unplayed_text(const gd::tools::UnplayedGame& game) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u%02u %s %s", unsigned{game.month}, unsigned{game.day},
                game.home.c_str(), game.visitor.c_str());
  return text;
}

// Schedules crafted for each rule of the pairing: the date's own game, at its park and then at
// the other; the make-up on or after the postponed date, else the first before it; in a
// doubleheader the date's own game first, in the order of the day whatever the log's order.
TEST(ScheduleJoin, TiesEachGameToTheScheduledGameItWas) {
  struct Case {
    const char* what;
    std::vector<std::string_view> schedule;
    std::vector<std::string_view> played;  // in the game log's order
    std::vector<std::string> ties;         // for each game played, in the same order
    std::vector<std::string> unplayed;
  };
  // clang-format off
  const Case cases[] = {
      {"played as scheduled",
       {"0408 BAL CHA"}, {"0408 0 BAL CHA"}, {"0408 BAL"}, {}},
      {"moved to the other park on its date",
       {"0920 MON PHI"}, {"0920 0 PHI MON"}, {"0920 MON"}, {}},
      {"postponed, made up as the second game of a doubleheader",
       {"0421 BOS CLE", "0813 BOS CLE"}, {"0813 1 BOS CLE", "0813 2 BOS CLE"},
       {"0813 BOS", "0421 BOS"}, {}},
      {"the doubleheader's first game is the date's own, though the log gives it second",
       {"0421 BOS CLE", "0813 BOS CLE"}, {"0813 2 BOS CLE", "0813 1 BOS CLE"},
       {"0421 BOS", "0813 BOS"}, {}},
      {"made up at the other park",
       {"0421 BOS CLE"}, {"0821 0 CLE BOS"}, {"0421 BOS"}, {}},
      {"the date's game at the other park goes before a make-up between the teams",
       {"0620 SEA OAK", "0701 SEA OAK"}, {"0701 0 OAK SEA", "0705 0 SEA OAK"},
       {"0701 SEA", "0620 SEA"}, {}},
      {"a make-up on or after its date before one before it; else the first before it",
       {"0605 BAL DET", "0610 BAL DET", "0615 BAL DET", "0620 BAL DET"},
       {"0605 1 BAL DET", "0605 2 BAL DET", "0606 0 BAL DET", "0612 0 BAL DET"},
       {"0605 BAL", "0615 BAL", "0620 BAL", "0610 BAL"}, {}},
      {"never played",
       {"0408 BAL CHA", "0930 NYN CHN"}, {"0408 0 BAL CHA"}, {"0408 BAL"}, {"0930 NYN CHN"}},
      {"a make-up at the game's own park before one at the other (Boston and Cleveland)",
       {"0421 CLE BOS", "0819 BOS CLE", "0820 BOS CLE", "0821 BOS CLE"},
       {"0821 1 BOS CLE", "0821 2 BOS CLE", "0822 0 BOS CLE", "0909 0 CLE BOS"},
       {"0821 BOS", "0819 BOS", "0820 BOS", "0421 CLE"}, {}},
      {"a make-up is between the same two teams only",
       {"0421 BOS CLE", "0422 BOS DET", "0501 BOS DET"}, {"0501 0 BOS DET", "0502 0 BOS DET"},
       {"0501 BOS", "0422 BOS"}, {"0421 BOS CLE"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScheduledGame> schedule;
    for (const std::string_view s : c.schedule) schedule.push_back(scheduled(s));
    std::vector<PlayedGame> games;
    for (const std::string_view p : c.played) games.push_back(played(p));
    std::string error;
    const auto unplayed = gd::tools::join_to_schedule(games, schedule, error);
    ASSERT_TRUE(unplayed.has_value()) << error;
    std::vector<std::string> ties, left;
    for (const PlayedGame& g : games) ties.push_back(tie_of(g));
    for (const gd::tools::UnplayedGame& u : *unplayed) left.push_back(unplayed_text(u));
    EXPECT_EQ(ties, c.ties);
    EXPECT_EQ(left, c.unplayed);
  }
}

TEST(ScheduleJoin, RefusesAGameTheScheduleLacks) {
  std::vector<ScheduledGame> schedule = {scheduled("0408 BAL CHA")};
  std::vector<PlayedGame> games = {played("0408 0 BAL CHA"), played("0409 0 BAL TOR")};
  std::string error;
  EXPECT_FALSE(gd::tools::join_to_schedule(games, schedule, error).has_value());
  EXPECT_EQ(error, "game 0409 BAL TOR was not in the schedule");
}

}  // namespace
