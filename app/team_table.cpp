#include <cstddef>

#include "app/menu.h"
#include "league/team_table.h"

namespace gd::app {
namespace {

// Where the menu shows its teams: the American League in the left column, the National in the
// right, each East from row 7 and West from row 16, a team a row in table order.
constexpr int kEastFirstRow = 7;
constexpr int kWestFirstRow = 16;
constexpr int kAmericanNumberColumn = 9;
constexpr int kNationalNumberColumn = 48;
constexpr int kNameAfterNumber = 4;

constexpr std::string_view heading_of(const league::Team& team) {
  const bool american = team.league == "American", east = team.division == "East";
  return american ? (east ? "American East" : "American West")
                  : (east ? "National East" : "National West");
}

constexpr std::array<TeamRow, 26> menu_rows() {
  std::array<TeamRow, 26> rows{};
  static_assert(rows.size() == league::kTeamCount);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const league::Team& team = league::kTeams[i];
    int above = 0;  // the teams of its division before it
    for (std::size_t j = 0; j < i; ++j) {
      if (league::kTeams[j].league == team.league && league::kTeams[j].division == team.division)
        ++above;
    }
    const int number_column =
        team.league == "American" ? kAmericanNumberColumn : kNationalNumberColumn;
    rows[i] = {static_cast<float>(i + 1),
               heading_of(team),
               team.name,
               (team.division == "East" ? kEastFirstRow : kWestFirstRow) + above,
               number_column,
               number_column + kNameAfterNumber,
               team.program};
  }
  return rows;
}

}  // namespace

const std::array<TeamRow, 26> kTeamTable = menu_rows();

}  // namespace gd::app
