/*
 * Builds the season as one string by passing each row through a small helper that adds the line
 * end, using the same season, summary and standings rows as the other modules supply, in their
 * wide form for the summary.
 */
#include "teams/plain_text.h"

#include <span>
#include <string_view>
#include <vector>

#include "teams/season.h"
#include "teams/season_lines.h"
#include "teams/standings.h"
#include "teams/summary.h"
#include "teams/text.h"

namespace gd::teams {

std::string plain_text_of(const Team& team) {
  std::string text;
  const auto line = [&](std::string_view row) {
    text += row;
    text += '\n';
  };
  line(team.name);
  line(league_and_division(team));
  line(kSchedule);
  // Kept in a named vector because the month spans point into it.
  const std::vector<SeasonLine> season = season_lines(team);
  for (const std::span<const SeasonLine> month : months_of(season)) {
    line("");
    line(month_name(date_of(month.front()).month));
    for (const SeasonLine& each : month) line(season_line_text(each, false));
  }
  line("");
  line(kSeasonHeading);
  for (const std::string& row : season_summary(team, kWideColumns)) line(row);
  line("");
  line("Final standings");
  const Date last = last_game_date();
  for (const std::string& row : standings_lines(team, last.month, last.day, false)) line(row);
  line("");
  // Appended directly, as the notice already ends in a line end.
  text += kRetrosheetNotice;
  line("");
  text += kDatabankNotice;
  return text;
}

}  // namespace gd::teams
