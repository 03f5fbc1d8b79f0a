#include <span>
#include <string>

#include "app/menu.h"
#include "console/entry/entry.h"
#include "console/process/process.h"

namespace gd::app {
namespace {

using console::Console;

constexpr int kIntroRow = 3;
constexpr int kPromptRow = 24;
constexpr int kWrongEntryRow = 10;
constexpr std::int16_t kBetweenTone = 175;
constexpr float kBetweenDuration = 2.0f;
constexpr std::int16_t kWrongEntryTones[] = {75, 200, 75, 200};
constexpr float kWrongEntryDuration = 3.0f;

// Where a step stands in the flow: the line of its statement and, for a statement run once
// per row of a table, the row. Every error the step raises reports this place.
struct Statement {
  unsigned line;
  unsigned row = 0;
};

Statement here(unsigned line = __builtin_LINE()) { return {line}; }

// Every step of the flow begins with the interruption check.
template <class Step>
void step(Console& console, Statement statement, Step&& action) {
  at_failing_place(failing_place_of(__builtin_FILE(), statement.line, statement.row), [&] {
    console.check_interrupt_keys();
    action();
  });
}

// A line is one step, each with its own place.
void write_lines(Console& console, std::span<const std::string_view> lines,
                 unsigned line = __builtin_LINE()) {
  unsigned row = 0;
  for (std::string_view text : lines) {
    step(console, {line, row++}, [&] { console.screen.write_line(text); });
  }
}

// Poll, test, go back: each its own step. Between rounds the flow sleeps until input comes,
// so an idle wait costs nothing and a key is still seen the moment it arrives.
void wait_for_any_key(Console& console, std::string& key, unsigned line = __builtin_LINE()) {
  for (;;) {
    step(console, {line, 0}, [&] { key = console.keys.poll_key(); });
    bool got_key = false;
    step(console, {line, 1}, [&] { got_key = key > std::string(); });
    if (got_key) return;
    step(console, {line, 2}, [&] { console.keys.wait(); });
  }
}

void show_intro(Console& console, std::string& intro_key) {
  step(console, here(), [&] { console.screen.clear_screen(); });
  step(console, here(), [&] { console.screen.place_cursor(kIntroRow, 1); });
  write_lines(console, kIntroLines);
  wait_for_any_key(console, intro_key);
}

void show_menu(Console& console) {
  step(console, here(), [&] { console.screen.clear_screen(); });
  write_lines(console, kMenuLines);
}

void show_wrong_entry(Console& console, std::string& wrong_entry_key) {
  step(console, here(), [&] { console.screen.clear_screen(); });
  step(console, here(), [&] {
    for (std::int16_t frequency : kWrongEntryTones) {
      console.tones.sound_tone(frequency, kWrongEntryDuration,
                               [&] { console.check_interrupt_keys(); });
    }
  });
  step(console, here(), [&] { console.screen.place_cursor(kWrongEntryRow, 1); });
  write_lines(console, kWrongEntryLines);
  wait_for_any_key(console, wrong_entry_key);
}

enum class Next { menu, wrong_entry, prompt };

// The dispatch, in exactly this order; a team program runs and the remaining tests follow.
// Each team's test and hand-over is a step of its own.
Next dispatch(Console& console, float team_number) {
  unsigned index = 0;
  for (const TeamRow& row : kTeamTable) {
    step(console, {here().line, index++}, [&] {
      if (team_number == row.number) process::run_command(console, row.program);
    });
  }
  bool exit_chosen = false;
  step(console, here(), [&] { exit_chosen = team_number == kExitNumber; });
  if (exit_chosen) {
    step(console, here(), [&] { console.screen.clear_screen(); });
    step(console, here(), [&] { end_program(); });
  }
  bool out_of_range = false;
  step(console, here(), [&] { out_of_range = team_number < 1.0f || team_number > kExitNumber; });
  if (out_of_range) return Next::wrong_entry;
  bool in_team_range = false;
  step(console, here(), [&] { in_team_range = team_number >= 1.0f && team_number <= 26.0f; });
  if (in_team_range) return Next::menu;
  step(console, here(), [&] {
    console.tones.sound_tone(kBetweenTone, kBetweenDuration,
                             [&] { console.check_interrupt_keys(); });
  });
  return Next::prompt;
}

}  // namespace

void run_flow(Console& console) {
  float team_number = 0.0f;
  std::string intro_key;
  std::string wrong_entry_key;

  show_intro(console, intro_key);
  Next next = Next::menu;
  for (;;) {
    if (next == Next::wrong_entry) show_wrong_entry(console, wrong_entry_key);
    if (next != Next::prompt) show_menu(console);
    step(console, here(), [&] { console.screen.place_cursor(kPromptRow, 1); });
    step(console, here(), [&] { team_number = entry::read_number(console, kPrompt); });
    next = dispatch(console, team_number);
    // D6, back to the prompt, is a step of its own.
    if (next == Next::prompt) console.check_interrupt_keys();
  }
}

}  // namespace gd::app
