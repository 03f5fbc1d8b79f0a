/*
 * Ranks divisions from win-loss records and turns the ranking into places, text and columns.
 * standings_after takes each team's record as of a date and passes it to ranked, which sorts and
 * counts games behind; place_in then reads one team's place from that sorted list. place_text runs
 * this chain for the last game date, standings_lines for a given date across both leagues.
 * Distances stay whole numbers of half games until they are printed.
 */
#include "teams/standings.h"

#include <algorithm>
#include <array>

#include "teams/season.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

// Gives one number that sorts by date, 8/13 as 813 and 10/6 as 1006. It holds no year, so it
// orders dates within one season only.
int date_key(int month, int day) { return month * 100 + day; }

// Winning percentages compared without division: w1 / (w1 + l1) against w2 / (w2 + l2).
long percentage_side(int wins, int other_wins, int other_losses) {
  // Call it twice with the teams swapped and compare the products: for 3-1 against 5-2 they are 3
  // * 7 = 21 and 5 * 4 = 20, so 3-1 ranks higher, with no rounding involved.
  return static_cast<long>(wins) * (other_wins + other_losses);
}

// One side of a standings row: 40 characters, the team marked.
std::string standing_cells(const Standing& s, std::size_t self) {
  std::string cells(s.team == self ? ">" : " ");
  cells += padded(std::string(teams()[s.team].name), kOpponentWidth);
  cells += right_aligned(std::to_string(s.wins), 3);
  cells += right_aligned(std::to_string(s.losses), 4);
  cells += right_aligned(winning_percentage(s.wins, s.losses), 6);
  // An odd count ends in .5: 7 halves print as 3.5, 14 as 7.
  const int halves = s.games_behind_halves;
  cells += right_aligned(
      halves == 0 ? "-" : std::to_string(halves / 2) + (halves % 2 != 0 ? ".5" : ""), 5);
  return cells;
}

// A division's rows: its heading with the column names, then its teams.
std::vector<std::string> division_rows(std::string_view league, std::string_view division,
                                       int month, int day, std::size_t self) {
  std::vector<std::string> rows;
  std::string heading(" ");
  heading += padded(std::string(league) + " League " + std::string(division), kOpponentWidth);
  // The column names end where the cells of standing_cells end, at widths 3, 4, 6 and 5, so change
  // both together.
  heading += "  W   L   Pct   GB";
  rows.push_back(std::move(heading));
  for (const Standing& s : standings_after(league, division, month, day))
    rows.push_back(standing_cells(s, self));
  return rows;
}

}  // namespace

std::vector<Standing> ranked(std::span<const RaceEntry> entries, bool over) {
  std::vector<RaceEntry> order(entries.begin(), entries.end());
  const auto better = [over](const RaceEntry& a, const RaceEntry& b) {
    const long left = percentage_side(a.wins, b.wins, b.losses);
    const long right = percentage_side(b.wins, a.wins, a.losses);
    const bool a_played = a.wins + a.losses > 0, b_played = b.wins + b.losses > 0;
    if (a_played && b_played && left != right) return left > right;
    // Reached on equal percentages or when a team has no games. 10-10 goes ahead of 5-5, while 0-0
    // and 0-3 are level here too and fall through to rank or name.
    if (a.wins != b.wins) return a.wins > b.wins;
    if (over) return a.final_rank < b.final_rank;
    return a.name < b.name;
  };
  std::stable_sort(order.begin(), order.end(), better);
  std::vector<Standing> standings;
  for (const RaceEntry& e : order) {
    const RaceEntry& leader = order.front();
    // The gap in wins plus the gap in losses is the distance in half games: 88-74 behind 95-67
    // gives 7 + 7 = 14, seven games.
    standings.push_back(
        {e.team, e.wins, e.losses, (leader.wins - e.wins) + (e.losses - leader.losses)});
  }
  return standings;
}

DivisionPlace place_in(std::span<const Standing> standings, std::size_t team) {
  DivisionPlace place;
  for (const Standing& s : standings) {
    if (s.team != team) continue;
    place.place = 1;
    for (const Standing& other : standings) {
      if (other.team == s.team) continue;
      const long theirs = percentage_side(other.wins, s.wins, s.losses);
      const long ours = percentage_side(s.wins, other.wins, other.losses);
      // An equal percentage marks a tie without lowering the place: with 90-72, 85-77 and 85-77,
      // both of the last two are second and tied.
      if (theirs == ours)
        place.tied = true;
      else if (theirs > ours)
        ++place.place;
    }
    place.alone_in_first = place.place == 1 && !place.tied;
    // The lead is read from the second row, so the rows must be in ranked order; a team alone in
    // its division leads by 0.
    place.halves = place.alone_in_first
                       ? (standings.size() > 1 ? standings[1].games_behind_halves : 0)
                       : s.games_behind_halves;
    return place;
  }
  // Place stays 0 for a team not in the standings, which place_text turns into an empty text.
  return place;
}

std::vector<Standing> standings_after(std::string_view league, std::string_view division, int month,
                                      int day) {
  const int through = date_key(month, day);
  const Date last = last_game_date();
  const bool over = through >= date_key(last.month, last.day);
  std::vector<RaceEntry> entries;
  const std::span<const Team> all = teams();
  for (std::size_t t = 0; t < all.size(); ++t) {
    if (all[t].league != league || all[t].division != division) continue;
    RaceEntry entry{static_cast<std::uint8_t>(t), 0, 0, season_of(all[t]).rank, all[t].name};
    for (const Result& result : results_of(all[t])) {
      // Each result carries the record after its game, so the last one up to the date replaces the
      // earlier ones instead of being added. Stopping at the first later date relies on results in
      // date order.
      if (date_key(result.month, result.day) > through) break;
      entry.wins = result.wins;
      entry.losses = result.losses;
    }
    entries.push_back(entry);
  }
  return ranked(entries, over);
}

std::string place_text(const Team& team) {
  const Date last = last_game_date();
  const std::vector<Standing> standings =
      standings_after(team.league, team.division, last.month, last.day);
  const DivisionPlace place = place_in(standings, league::index_of_team(team));
  if (place.place == 0) return "";
  const std::string division = short_division(team);
  if (place.alone_in_first) return "won the " + division + " by " + games_text(place.halves);
  return std::string(place.tied ? "tied for " : "") + ordinal(place.place) + " in the " + division +
         ", " + games_text(place.halves) + " behind";
}

std::vector<std::string> standings_lines(const Team& team, int month, int day, bool narrow) {
  const std::size_t self = league::index_of_team(team);
  const bool american = team.league == "American";
  std::vector<std::string> lines;
  if (narrow) {
    for (const std::string_view league :
         american ? std::array<std::string_view, 2>{"American", "National"}
                  : std::array<std::string_view, 2>{"National", "American"}) {
      for (const std::string_view division : {"East", "West"}) {
        if (!lines.empty()) lines.emplace_back();
        for (std::string& row : division_rows(league, division, month, day, self))
          lines.push_back(std::move(row));
      }
    }
    return lines;
  }
  for (const std::string_view division : {"East", "West"}) {
    if (!lines.empty()) lines.emplace_back();
    const std::vector<std::string> left = division_rows("American", division, month, day, self);
    const std::vector<std::string> right = division_rows("National", division, month, day, self);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
      // A missing left row is padded as an empty string, so the right division keeps its column
      // when the two differ in length.
      std::string row = i < left.size() ? left[i] : "";
      if (i < right.size()) row = padded(std::move(row), kNarrowColumns) + right[i];
      lines.push_back(without_trailing_blanks(std::move(row)));
    }
  }
  return lines;
}

std::string standings_title(int month, int day) {
  const Date last = last_game_date();
  const int key = date_key(month, day);
  // Tested first, because the loop below would accept these dates too. There, one team whose first
  // game falls by the date is enough.
  if (key >= date_key(last.month, last.day)) return "Final standings";
  for (const Team& team : teams()) {
    const std::span<const Result> results = results_of(team);
    if (!results.empty() && date_key(results.front().month, results.front().day) <= key) {
      return "Standings after " + short_date(month, day);
    }
  }
  return "Standings before the season";
}

}  // namespace gd::teams
