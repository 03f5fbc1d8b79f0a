#include "console/process/process.h"

#include "console/errors/errors.h"
#include "console/platform/audio.h"

namespace gd::process {
namespace {

constexpr std::string_view kComspecEntry = "COMSPEC=";
constexpr std::string_view kComspecOption = "/C";
constexpr int kNotEnoughMemory = 8;

// Compared exactly, at the start of an entry only: "MYCOMSPEC=" does not count.
const std::string* first_entry(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.starts_with(name)) return &entry;
  }
  return nullptr;
}

// The child finds the speaker silent and the terminal as the menu found it, with an underline
// cursor shown where the console has it.
void give_back(console::Console& console) {
  // A sounding tone is cut off and the waiting ones are dropped; the audio device goes back
  // too, and the next tone takes it again.
  console.tones.stop_tones();
  console.platform.speaker.close();
  // Spare memory, the Break setting, the keyboard and timer handlers and the fault handlers
  // are kept apart per process by the system: there is nothing to give back for them. The
  // terminal's raw mode stands for the keyboard handling and goes back below.
  console.screen.show_cursor(pc::kUnderlineCursor);
  console.platform.terminal.give_back(true);
}

// Raw mode and the keyboard protocol come back first, so that the terminal's answer to the
// cursor query can be read. The floating-point set-up's text comes next; on the console it is
// written where the child left the cursor, so the console takes that position first and
// ends up after the text, as if the text had come before the position was read.
void take_back(console::Console& console) {
  const std::optional<platform::CursorReport> left_at = console.platform.terminal.take_back();
  screen::Screen& screen = console.screen;
  // Without an answer the console keeps its own position: the child's can't be known.
  if (left_at) screen.set_cursor(left_at->row, left_at->column);
  console::write_no87_text(console);
  screen.hide_cursor();
  if (screen.row() > screen.window_bottom()) screen.end_line();
  // The Break setting and memory are the process's own; the tone queue's storage is fixed
  // and stays with the player, which starts again at the next tone and takes the audio
  // device again then.
}

}  // namespace

Interpreter interpreter_for(const std::vector<std::string>& environment,
                            std::string_view command_text,
                            const platform::CommandInterpreter& own) {
  Interpreter interpreter;
  std::string_view option;
  if (const std::string* comspec = first_entry(environment, kComspecEntry)) {
    interpreter.program = comspec->substr(kComspecEntry.size());
    option = kComspecOption;
  } else {
    // Where COMSPEC is missing, the system's own interpreter stands in, with its own option
    // to run one command and end.
    interpreter.program = own.program;
    option = own.option;
  }
  if (!command_text.empty()) {
    interpreter.arguments = {std::string(option), std::string(command_text)};
  }
  return interpreter;
}

void run_command(console::Console& console, std::string_view command_text) {
  if (command_text.size() > kLongestCommand) raise_error(error::kIllegalFunctionCall);
  const Interpreter interpreter =
      interpreter_for(console.platform.environment.entries(), command_text,
                      console.platform.processes.own_interpreter());
  give_back(console);
  // The team program's exit code is not looked at: only whether the interpreter started.
  const int result = console.platform.processes.run(interpreter.program, interpreter.arguments);
  take_back(console);
  if (result == kNotEnoughMemory) raise_error(error::kOutOfMemory);
  if (result != 0) raise_error(error::kIllegalFunctionCall);
}

}  // namespace gd::process
