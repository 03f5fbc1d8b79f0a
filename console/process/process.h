// The program hand-over: one command run through the command interpreter, the terminal and
// the tone player given back around it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console/console.h"

namespace gd::process {

inline constexpr std::size_t kLongestCommand = 124;

struct Interpreter {
  std::string program;
  std::vector<std::string> arguments;
  friend bool operator==(const Interpreter&, const Interpreter&) = default;
};

// The interpreter and its arguments for `command_text`: the first entry beginning
// "COMSPEC=" names it, run with "/C" and the text; without one, the system's `own`, run with
// its option and the text. An empty text gives no arguments at all.
Interpreter interpreter_for(const std::vector<std::string>& environment,
                            std::string_view command_text, const platform::CommandInterpreter& own);

// Runs `command_text` and returns when the interpreter has ended, whatever it did. Raises
// error 5 for a text over 124 characters or an interpreter that can't be started, error 7
// when memory ran out.
void run_command(console::Console& console, std::string_view command_text);

}  // namespace gd::process
