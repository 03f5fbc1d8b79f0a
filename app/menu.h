// The schedule menu: its flow, its screen texts and its team table.
#pragma once

#include <array>
#include <string_view>

#include "console/lifecycle/lifecycle.h"

namespace gd::app {

struct TeamRow {
  float number;  // compared exactly with the team number
  std::string_view league_division;
  std::string_view name;
  int menu_row;
  int number_column;  // the column of the number's last digit
  int name_column;
  std::string_view program;  // the command handed to the command interpreter
};

inline constexpr float kExitNumber = 27.0f;

extern const std::array<TeamRow, 26> kTeamTable;

// Each screen is its lines in order; an empty line only moves to the next row.
extern const std::array<std::string_view, 21> kIntroLines;      // rows 3 to 23
extern const std::array<std::string_view, 22> kMenuLines;       // rows 1 to 22
extern const std::array<std::string_view, 7> kWrongEntryLines;  // rows 10 to 16
extern const std::string_view kPrompt;                          // row 24

// The menu's one flow, from the intro screen to its end; never returns.
[[noreturn]] void run_flow(console::Console& console);

}  // namespace gd::app
