/*
 * Sorts the arguments in one pass into one request and a list of plain ones, and spells out bytes
 * for messages.
 */
#include "console/posix/command_line.h"

namespace gd::posix {

CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    // A view into argv, not a copy: the strings must outlive the result.
    const std::string_view argument = argv[i];
    // The size test keeps "-" and an empty argument plain, and guards front(), which needs a
    // character.
    if (options_ended || argument.size() < 2 || argument.front() != '-') {
      line.plain.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (line.asks == CommandLine::Asks::run) {
      if (argument == "--help") {
        line.asks = CommandLine::Asks::help;
      } else if (argument == "--version") {
        line.asks = CommandLine::Asks::version;
      } else {
        line.asks = CommandLine::Asks::unknown_option;
        line.unknown_option = argument;
      }
    }
  }
  return line;
}

std::string quoted(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "\"";
  for (const char c : bytes) {
    // Unsigned, since a negative char would index kHex out of range: 0xe9 gives kHex[14] and
    // kHex[9], so \xe9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xf];
    }
  }
  return text + '"';
}

}  // namespace gd::posix
