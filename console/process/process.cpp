#include "console/process/process.h"

#include "console/platform/audio.h"

namespace gd::process {
namespace {

constexpr std::string_view kComspecEntry = "COMSPEC=";
constexpr std::string_view kShellEntry = "SHELL=";
constexpr std::string_view kPlatformShell = "/bin/sh";
constexpr int kNotEnoughMemory = 8;

const std::string* first_entry(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.starts_with(name)) return &entry;
  }
  return nullptr;
}

// The child finds the cursor where the menu has it, shown as an underline.
void give_back(lifecycle::Console& console) {
  console.tones.stop_tones();
  console.platform.speaker.close();
  // Memory, the Break setting, the interrupt vectors and the fault handlers are kept apart
  // per process by the system: there is nothing to give back for them.
  console.screen.show_cursor(platform::kUnderlineCursor);
  console.platform.terminal.give_back(true);
}

// The floating-point set-up is made again, and its text is written where the child left the
// cursor; the console then adopts the cursor from there.
void take_back(lifecycle::Console& console) {
  const auto cursor = console.platform.terminal.take_back();
  screen::Screen& screen = console.screen;
  if (cursor) screen.set_cursor(cursor->row, cursor->column);
  lifecycle::write_no87_text(console);
  screen.hide_cursor();
  if (screen.row() > screen.window_bottom()) screen.end_line();
}

}  // namespace

Interpreter interpreter_for(const std::vector<std::string>& environment,
                            std::string_view command_text) {
  Interpreter interpreter;
  std::string_view option;
  if (const std::string* comspec = first_entry(environment, kComspecEntry)) {
    interpreter.program = comspec->substr(kComspecEntry.size());
    option = "/C";
  } else if (const std::string* shell = first_entry(environment, kShellEntry)) {
    interpreter.program = shell->substr(kShellEntry.size());
    option = "-c";
  } else {
    interpreter.program = kPlatformShell;
    option = "-c";
  }
  if (!command_text.empty()) {
    interpreter.arguments = {std::string(option), std::string(command_text)};
  }
  return interpreter;
}

void run_command(lifecycle::Console& console, std::string_view command_text) {
  if (command_text.size() > kLongestCommand) raise_error(error::kIllegalFunctionCall);
  const Interpreter interpreter =
      interpreter_for(console.platform.environment.entries(), command_text);
  give_back(console);
  const int result = console.platform.processes.run(interpreter.program, interpreter.arguments);
  take_back(console);
  if (result == kNotEnoughMemory) raise_error(error::kOutOfMemory);
  if (result != 0) raise_error(error::kIllegalFunctionCall);
}

}  // namespace gd::process
