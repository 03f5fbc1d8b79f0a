#include "teams/team_names.h"

#include <cctype>

#include "teams/text.h"

namespace gd::teams {
namespace {

// Lower case, without periods ("St Louis"), each run of blanks one blank, none at the ends.
std::string folded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '.') continue;
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

const Team* team_named(std::string_view name) {
  const std::string wanted = folded(name);
  if (wanted.empty()) return nullptr;
  for (std::size_t i = 0; i < teams().size(); ++i) {
    const Team& team = teams()[i];
    for (const std::string_view known :
         {team.program, team.code, team.short_name, team.nickname, team.name}) {
      if (folded(known) == wanted) return &team;
    }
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
