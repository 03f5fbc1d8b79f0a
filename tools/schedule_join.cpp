#include "tools/schedule_join.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace gd::tools {
namespace {

// Which scheduled game each played game took, and which scheduled games are taken.
class Ties {
 public:
  Ties(std::size_t played, std::size_t scheduled)
      : taken_by_(played, kNone), taken_(scheduled, false) {}
  void take(std::size_t played, std::size_t scheduled) {
    taken_by_[played] = scheduled;
    taken_[scheduled] = true;
  }
  bool has_game(std::size_t played) const { return taken_by_[played] != kNone; }
  bool is_taken(std::size_t scheduled) const { return taken_[scheduled]; }
  std::size_t game_of(std::size_t played) const { return taken_by_[played]; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> taken_by_;
  std::vector<bool> taken_;
};

// The played games' indexes in the order played; a stable order keeps the log's within a game.
std::vector<std::size_t> order_played(const std::vector<PlayedGame>& played) {
  std::vector<std::size_t> order(played.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const PlayedGame& x = played[a];
    const PlayedGame& y = played[b];
    return std::tuple(x.month, x.day, x.game_of_day) < std::tuple(y.month, y.day, y.game_of_day);
  });
  return order;
}

bool same_park(const ScheduledGame& s, const PlayedGame& g) {
  return s.home == g.home && s.visitor == g.visitor;
}
bool other_park(const ScheduledGame& s, const PlayedGame& g) {
  return s.home == g.visitor && s.visitor == g.home;
}

// Each game still open takes the open scheduled game of its date between the same teams, at
// the same park or (`swapped`) at the other.
void tie_on_dates(const std::vector<PlayedGame>& played, const std::vector<ScheduledGame>& schedule,
                  const std::vector<std::size_t>& order, bool swapped, Ties& ties) {
  for (const std::size_t p : order) {
    if (ties.has_game(p)) continue;
    const PlayedGame& g = played[p];
    for (std::size_t s = 0; s < schedule.size(); ++s) {
      const ScheduledGame& sg = schedule[s];
      if (!ties.is_taken(s) && sg.month == g.month && sg.day == g.day &&
          (swapped ? other_park(sg, g) : same_park(sg, g))) {
        ties.take(p, s);
        break;
      }
    }
  }
}

// The open game that makes up scheduled game `sg`: the first between the same teams (at its
// park alone, if `same_park_only`) on or after its date, else the first before it;
// played.size() if there is none.
std::size_t make_up_of(const ScheduledGame& sg, const std::vector<PlayedGame>& played,
                       const std::vector<std::size_t>& order, const Ties& ties,
                       bool same_park_only) {
  std::size_t earlier = played.size();
  for (const std::size_t p : order) {
    const PlayedGame& g = played[p];
    if (ties.has_game(p) || !(same_park(sg, g) || (!same_park_only && other_park(sg, g)))) continue;
    if (g.month * 100 + g.day >= date_order(sg)) return p;
    if (earlier == played.size()) earlier = p;
  }
  return earlier;
}

}  // namespace

std::optional<std::vector<UnplayedGame>> join_to_schedule(
    std::vector<PlayedGame>& played, const std::vector<ScheduledGame>& schedule,
    std::string& error) {
  Ties ties(played.size(), schedule.size());
  const std::vector<std::size_t> order = order_played(played);
  for (const bool swapped : {false, true}) tie_on_dates(played, schedule, order, swapped, ties);
  // A game made up at its own park is the likelier: a rain-out is made up where it rained
  // unless the teams' schedules allow nothing there.
  for (const bool same_park_only : {true, false}) {
    for (std::size_t s = 0; s < schedule.size(); ++s) {
      if (ties.is_taken(s)) continue;
      const std::size_t p = make_up_of(schedule[s], played, order, ties, same_park_only);
      if (p != played.size()) ties.take(p, s);
    }
  }
  std::vector<UnplayedGame> unplayed;
  for (std::size_t s = 0; s < schedule.size(); ++s) {
    const ScheduledGame& sg = schedule[s];
    if (!ties.is_taken(s)) unplayed.push_back({sg.month, sg.day, sg.home, sg.visitor});
  }
  for (std::size_t p = 0; p < played.size(); ++p) {
    PlayedGame& g = played[p];
    if (!ties.has_game(p)) {
      error =
          "game " + schedule_key(g.month, g.day, g.home, g.visitor) + " was not in the schedule";
      return std::nullopt;
    }
    const ScheduledGame& sg = schedule[ties.game_of(p)];
    g.scheduled_month = sg.month;
    g.scheduled_day = sg.day;
    g.scheduled_home = sg.home;
  }
  return unplayed;
}

}  // namespace gd::tools
