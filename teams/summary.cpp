/*
 * Builds the season page as labelled items, each wrapped into a text column beside its label.
 * season_summary gathers the facts from the team's season, place_text and the postseason list, and
 * passes each through add_item, which appends to one shared list of lines. An empty label
 * continues the item above, as for a second award winner or series.
 */
#include "teams/summary.h"

#include <algorithm>
#include <string_view>

#include "teams/season.h"
#include "teams/standings.h"
#include "teams/text.h"

namespace gd::teams {
namespace {

constexpr std::size_t kSummaryLabelWidth = 12;  // "Postseason" and two blanks
// "Postseason" and one blank, which leaves the narrow page one more column for text.
constexpr std::size_t kNarrowSummaryLabelWidth = 11;

std::string series_text(const Team& team, const Series& series) {
  const std::size_t self = league::index_of_team(team);
  // Any team but the winner is taken for the loser, so the caller must pass only series this team
  // played in. The series holds the winner's record; a loser's is swapped to put its own wins
  // first, so 4-3 becomes 3 wins and 4 losses.
  const bool won = series.winner == self;
  const Team& other = teams()[won ? series.loser : series.winner];
  return std::string(series.round) + ": " + (won ? "won " : "lost ") +
         (won ? record_text(series.wins, series.losses) : record_text(series.losses, series.wins)) +
         (won ? " against the " : " to the ") + std::string(other.name);
}

// "Label       text" with the text wrapped under itself.
void add_item(std::vector<std::string>& lines, std::string_view label, std::string_view text,
              std::size_t label_width, std::size_t width) {
  // The width must exceed the label's, as the subtraction is unsigned. With a label of 12, a width
  // of 80 leaves 68 for text.
  const std::vector<std::string> parts = wrapped(text, width - label_width);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    lines.push_back((i == 0 ? padded(std::string(label), label_width) : blanks(label_width)) +
                    parts[i]);
  }
}

}  // namespace

std::vector<std::string> season_summary(const Team& team, std::size_t width) {
  const TeamSeason& season = season_of(team);
  const std::size_t label = width > kNarrowColumns ? kSummaryLabelWidth : kNarrowSummaryLabelWidth;
  std::vector<std::string> lines;
  const auto item = [&](std::string_view name, std::string_view text) {
    add_item(lines, name, text, label, width);
  };
  item("Record", record_text(season.wins, season.losses) + ", " +
                     winning_percentage(season.wins, season.losses));
  item("Place", place_text(team));
  item("Runs", std::to_string(season.runs) + " scored, " + std::to_string(season.runs_allowed) +
                   " allowed");
  item("Home park", std::string(season.park) + ", " + std::string(season.city));
  item("Attendance", with_thousands(season.attendance) + " in " +
                         std::to_string(season.home_games) + " home games");
  std::vector<std::string> parts;
  for (const ManagerStint& m : season.managers)
    parts.push_back(std::string(m.name) + " " + record_text(m.wins, m.losses));
  item(parts.size() == 1 ? "Manager" : "Managers", joined(parts, ", "));
  // Replaces the managers' entries; the item above has already copied its text into the lines.
  parts.assign(season.all_stars.begin(), season.all_stars.end());
  item("All-Stars", parts.empty() ? "none" : joined(parts, ", "));
  // Each person once, in the order of their first award.
  bool first_award = true;
  for (std::size_t a = 0; a < season.awards.size(); ++a) {
    const std::string_view person = season.awards[a].person;
    // Only the awards before this one are searched, and a person found there is skipped because
    // the first occurrence collected them all. For persons A, B, A, the first pass joins awards 0
    // and 2, the second takes 1, and the third is skipped.
    const auto earlier = season.awards.begin() + static_cast<std::ptrdiff_t>(a);
    if (std::find_if(season.awards.begin(), earlier,
                     [&](const Award& w) { return w.person == person; }) != earlier)
      continue;
    parts.clear();
    for (const Award& award : season.awards.subspan(a)) {
      if (award.person == person) parts.emplace_back(award.award);
    }
    item(first_award ? "Awards" : "", std::string(person) + ": " + joined(parts, ", "));
    first_award = false;
  }
  // Still true only if the loop added no line, so the label appears even without awards.
  if (first_award) item("Awards", "none");
  bool first_series = true;
  for (const Series& series : postseason()) {
    const std::size_t self = league::index_of_team(team);
    if (series.winner != self && series.loser != self) continue;
    item(first_series ? "Postseason" : "", series_text(team, series));
    first_series = false;
  }
  if (first_series) item("Postseason", "none");
  lines.emplace_back();
  // One line where it fits; else cut after the name, so that the licence's name stays whole.
  const std::string_view notice = kDatabankShortNotice;
  // The first line keeps the comma and the second starts after the blank: "ab, cd" would become
  // "ab," and "cd". A notice without a comma and blank stays whole, even beyond the width.
  const std::size_t cut = notice.find(", ");
  if (notice.size() <= width || cut == std::string_view::npos) {
    lines.emplace_back(notice);
  } else {
    lines.emplace_back(notice.substr(0, cut + 1));
    lines.emplace_back(notice.substr(cut + 2));
  }
  return lines;
}

}  // namespace gd::teams
