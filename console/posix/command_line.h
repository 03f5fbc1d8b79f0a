// The arguments a program was started with, read by the rules both programs share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gd::posix {

// What the arguments ask for. --help and --version are answered; any other argument that
// begins with '-' (but "-" itself, which names standard input by custom) is an unknown
// option; "--" ends the options, so that what follows is plain even if it begins with '-'.
// The first option decides; the plain arguments are kept in order.
struct CommandLine {
  enum class Asks { run, help, version, unknown_option };
  Asks asks = Asks::run;
  std::string_view unknown_option;
  std::vector<std::string_view> plain;
};

CommandLine read_command_line(int argc, const char* const* argv);

// `bytes` in double quotes, safe to write to a terminal: printable ASCII stays as it is;
// '"' and '\' and every other byte (escape sequences, UTF-8, control characters) are
// written as \" \\ \xHH, so a message can show what was typed without the terminal acting on it.
std::string quoted(std::string_view bytes);

}  // namespace gd::posix
