#pragma once

// The tie of each game played to the scheduled game it was, which the season data file keeps
// (its scheduled date and home team) and the pages show as make-ups, moved games and the
// games never played.

#include <optional>
#include <string>
#include <vector>

#include "tools/schedule_format.h"
#include "tools/season_format.h"

namespace gd::tools {

// Sets each game's scheduled game (scheduled_month, scheduled_day, scheduled_home) and returns
// the scheduled games that no game took, in the schedule's order. Three passes over the games in
// the order played (date, then game of the day): the scheduled game of its date with the same
// home team; then the one of its date with the home team swapped (a game moved to the other
// park); then, for the scheduled games still open in the schedule's order, the first game still
// open between the same two teams at the same park on or after that date (a make-up), or failing
// that the first before it; then the same at either park. So in a doubleheader on a scheduled date
// the first game is that date's scheduled game and the second the make-up, as the rules of baseball
// have it. A game that no scheduled game takes is refused: nullopt, with `error` naming it.
std::optional<std::vector<UnplayedGame>> join_to_schedule(
    std::vector<PlayedGame>& played, const std::vector<ScheduledGame>& schedule,
    std::string& error);

}  // namespace gd::tools
