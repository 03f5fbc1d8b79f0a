/*
 * Finds the team that a typed name or menu number stands for, and writes the numbered menu itself.
 * Both walk teams() in the same order and count from 1, so a number read off the menu leads back
 * to the same entry.
 */
#include "teams/team_names.h"

#include <string>

#include "teams/text.h"

namespace gd::teams {
namespace {

// Without periods ("St Louis"), case and runs of blanks aside.
std::string folded_name(std::string_view text) {
  std::string name(text);
  std::erase(name, '.');
  return folded(name);
}

}  // namespace

const Team* team_named(std::string_view name) {
  const std::string wanted = folded_name(name);
  // Input of only periods and blanks folds to nothing, which would otherwise equal any empty
  // field.
  if (wanted.empty()) return nullptr;
  for (std::size_t i = 0; i < teams().size(); ++i) {
    const Team& team = teams()[i];
    for (const std::string_view known :
         {team.program, team.code, team.short_name, team.nickname, team.name}) {
      if (folded_name(known) == wanted) return &team;
    }
    // Compared as text: "11" finds index 10, but "011" matches no number.
    if (wanted == std::to_string(i + 1)) return &team;
  }
  return nullptr;
}

std::string team_list(std::string_view indent) {
  std::string list;
  for (std::size_t i = 0; i < teams().size(); ++i) {
    const Team& team = teams()[i];
    list += indent;
    list += right_aligned(std::to_string(i + 1), 2) + "  " + padded(std::string(team.program), 7) +
            "  " + padded(std::string(team.code), 3) + "  " + std::string(team.name) + "\n";
  }
  return list;
}

}  // namespace gd::teams
