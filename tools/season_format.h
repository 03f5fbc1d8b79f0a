#pragma once

// The season data file (teams/data/season1991.txt), which season_convert writes from the game
// log and the Baseball Databank, and season_table turns into the compiled-in rows. Lines that
// begin with '#' are comments; every other line is one record, its kind first:
//
//   G MMDD n HOM hhh VIS vvv hr vr ii T aaaaaa SMDD SHM
//     a game played: month and day, the game of the day (0 alone, 1 or 2 of a
//     doubleheader), the home team's code and its own game number, the visitor's, the home
//     and visiting runs, the innings (the visitors' turns at bat), D day or N night or - not
//     known, the attendance (------ not known), and the scheduled game it is: that game's
//     date and home team in the original schedule. Fixed width, one game a line.
//   N SMDD SHM VIS
//     a scheduled game never played: its date, home team and visitor.
//   B|vline|hline|min|P|win|loss|save|vstart|hstart|v totals|h totals
//     the details of the game of the G or S line above it: the line scores as the game log
//     writes them ("00(10)000000", "x" where the home team did not bat), the time of game in
//     minutes (- not known), the protest (V by the visitors, H by the home team, - none),
//     the pitchers of record and the starters as Retrosheet ids (the save may be empty), and
//     each team's totals "AB H 2B 3B HR BB SO LOB E".
//   S|round|n|MMDD|g|HOM|hhh|VIS|vvv|hr|vr|ii|T|attendance
//     a postseason game: its round, its number in the series, and the fields of a G line.
//   Q|id|name                          a pitcher of a B line, by Retrosheet id, once
//   T|COD|rank|W|L|R|RA|home attendance|park|city|official attendance|home games|park id
//     the home attendance is the game log's sum; the official one and the home games the
//     Databank's, as a fan reads them
//   M|COD|stint|W|L|name               a manager, stints in order
//   A|COD|name                         an All-Star
//   W|COD|name|award                   an award to a player or manager of the team
//   P|round|winner COD|wins|loser COD|losses
//
// Team codes are Retrosheet's; texts are printable ASCII without '|'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gd::tools {

// A team's totals in one game, as a box score sums them.
struct BoxTotals {
  int at_bats = 0;
  int hits = 0;
  int doubles = 0;
  int triples = 0;
  int home_runs = 0;
  int walks = 0;
  int strikeouts = 0;
  int left_on_base = 0;
  int errors = 0;
  bool operator==(const BoxTotals&) const = default;
};

// What the game log says of a game beyond its result.
struct GameDetail {
  std::string visitor_line;          // "00(10)000000"
  std::string home_line;             // "x" where the home team did not bat
  int minutes = -1;                  // -1: not known
  char protest = '-';                // 'V', 'H' or '-'
  std::string winner, loser, saver;  // Retrosheet ids; no save: empty
  std::string visiting_starter, home_starter;
  BoxTotals visitor, home;
  bool operator==(const GameDetail&) const = default;
};

struct PlayedGame {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t game_of_day = 0;  // 0 alone, 1 or 2 of a doubleheader
  std::string home;
  int home_number = 0;
  std::string visitor;
  int visitor_number = 0;
  int home_runs = 0;
  int visitor_runs = 0;
  int innings = 9;
  char time = '-';      // 'D', 'N' or '-'
  int attendance = -1;  // -1: not known
  std::uint8_t scheduled_month = 0;
  std::uint8_t scheduled_day = 0;
  std::string scheduled_home;
  GameDetail detail;

  bool operator==(const PlayedGame&) const = default;
};

struct UnplayedGame {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::string home;
  std::string visitor;
  bool operator==(const UnplayedGame&) const = default;
};

struct TeamTotals {
  std::string code;
  int rank = 0;
  int wins = 0;
  int losses = 0;
  int runs = 0;
  int runs_allowed = 0;
  long attendance = 0;  // the game log's sum
  std::string park;
  std::string city;
  long official_attendance = 0;
  int home_games = 0;
  std::string park_id;  // Retrosheet's, as the game log names the park
  bool operator==(const TeamTotals&) const = default;
};

struct ManagerStint {
  std::string code;
  int stint = 0;
  int wins = 0;
  int losses = 0;
  std::string name;
  bool operator==(const ManagerStint&) const = default;
};

struct AllStar {
  std::string code;
  std::string name;
  bool operator==(const AllStar&) const = default;
};

struct Award {
  std::string code;
  std::string name;
  std::string award;
  bool operator==(const Award&) const = default;
};

struct Series {
  std::string round;  // "ALCS", "NLCS", "World Series"
  std::string winner;
  int wins = 0;
  std::string loser;
  int losses = 0;
  bool operator==(const Series&) const = default;
};

// A game of the postseason; its scheduled date and home team are its own.
struct PostseasonGame {
  std::string round;  // as Series::round
  int number = 0;     // in the series, from 1
  PlayedGame game;
  bool operator==(const PostseasonGame&) const = default;
};

struct Pitcher {
  std::string id;  // Retrosheet's
  std::string name;
  bool operator==(const Pitcher&) const = default;
};

struct SeasonData {
  std::vector<PlayedGame> played;
  std::vector<UnplayedGame> unplayed;
  std::vector<TeamTotals> teams;
  std::vector<ManagerStint> managers;
  std::vector<AllStar> all_stars;
  std::vector<Award> awards;
  std::vector<Series> series;
  std::vector<PostseasonGame> postseason;
  std::vector<Pitcher> pitchers;  // by id
};

// The data file's text: a header of comments (the format and both notices), then the records.
std::string format_season_file(const SeasonData& data);

// Reads the data file back; on a bad line, nullopt with `error` naming its line number.
std::optional<SeasonData> parse_season_file(std::string_view text, std::string& error);

// What the data must hold before a page may show it, as problems (empty when it holds): the
// games in the order played (date, then game of the day), every game's runs and innings
// plausible, every game's details there with line scores that add up to its runs and innings and
// pitchers named once, the postseason's games adding up to its series, each team's game numbers
// running 1..G in that order, each team's W, L, R, RA and home attendance equal its totals, the
// managers' records adding up to the team's, every scheduled game of `schedule_keys` played once,
// or listed as never played, and no game played that the schedule lacks. `schedule_keys` are "MMDD
// HOM VIS" of the original schedule.
std::vector<std::string> check_season(const SeasonData& data,
                                      const std::vector<std::string>& schedule_keys);

// The runs of each inning of a line score ("00(10)000000"; 'x', the home team did not bat, is
// -1); nullopt if it is not one.
std::optional<std::vector<int>> innings_of(std::string_view line_score);

// "MMDD HOM VIS", the key of a scheduled game.
std::string schedule_key(int month, int day, std::string_view home, std::string_view visitor);

}  // namespace gd::tools
