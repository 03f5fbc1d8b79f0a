#include "console/entry/entry.h"

#include "console/errors/errors.h"
#include "console/lifecycle/messages.h"

namespace gd::entry {
namespace {

void write_text(screen::Screen& screen, std::string_view text) {
  for (char c : text) screen.write_char(static_cast<std::uint8_t>(c));
}

bool only_blanks_follow(const NumberOutcome& outcome, std::string_view text) {
  return outcome.next >= text.size();
}

}  // namespace

float read_number(console::Console& console, std::string_view prompt) {
  screen::Screen& screen = console.screen;
  for (;;) {
    write_text(screen, prompt);
    const std::string line = edit_line(console);
    screen.end_line();
    const NumberOutcome outcome = parse_number(line);
    if (outcome.kind == NumberOutcome::Kind::value) {
      if (only_blanks_follow(outcome, line)) return outcome.value;
    } else {
      screen.end_line();
      write_text(screen, lifecycle::message_text(outcome.kind == NumberOutcome::Kind::overflow
                                                     ? error::kOverflow
                                                     : error::kTypeMismatch));
    }
    screen.end_line();
    write_text(screen, lifecycle::message_text(error::kRedoFromStart));
    screen.end_line();
  }
}

}  // namespace gd::entry
