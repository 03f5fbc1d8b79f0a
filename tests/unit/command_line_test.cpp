/*
 * Checks how an argument list is sorted into a request, an option that was refused and the plain
 * arguments, and how arbitrary bytes are quoted for printing. Both parts run through tables of
 * cases, and each case leaves a trace so that a failure names its row. The parsing cases go
 * through one helper that builds an argv as main receives it, while the call without any argv goes
 * to the parser directly.
 */
#include "console/posix/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gd::posix::CommandLine;
using gd::posix::read_command_line;
using Asks = CommandLine::Asks;

// The count leaves out the closing null pointer: {"--help"} gives three pointers and a count of 2.
// The pointer array is gone on return, so the result may refer to the argument strings but not to
// this array.
CommandLine read(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv = {"gamedays"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(nullptr);
  return read_command_line(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(CommandLine, OptionsAnswerOrAreRefusedAndPlainArgumentsAreKept) {
  struct Case {
    std::vector<const char*> arguments;
    Asks asks;
    std::string unknown_option;
    std::vector<std::string> plain;
  };
  const Case cases[] = {
      {{}, Asks::run, "", {}},
      {{"ALE-BAL"}, Asks::run, "", {"ALE-BAL"}},
      {{"--help"}, Asks::help, "", {}},
      {{"--version"}, Asks::version, "", {}},
      {{"ALE-BAL", "--version"}, Asks::version, "", {"ALE-BAL"}},
      {{"--bogus"}, Asks::unknown_option, "--bogus", {}},
      {{"-h"}, Asks::unknown_option, "-h", {}},
      {{"--help=all"}, Asks::unknown_option, "--help=all", {}},
      {{"--HELP"}, Asks::unknown_option, "--HELP", {}},
      // The first option decides; later ones change nothing.
      {{"--help", "--bogus"}, Asks::help, "", {}},
      {{"--bogus", "--help"}, Asks::unknown_option, "--bogus", {}},
      {{"-x", "-y"}, Asks::unknown_option, "-x", {}},
      // "-" is a plain argument; "--" ends the options and is not kept itself.
      {{"-"}, Asks::run, "", {"-"}},
      {{"--", "--help", "-x"}, Asks::run, "", {"--help", "-x"}},
      {{"a", "--", "--"}, Asks::run, "", {"a", "--"}},
      {{"one", "two"}, Asks::run, "", {"one", "two"}},
      {{""}, Asks::run, "", {""}},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* argument : c.arguments) trace += std::string(argument) + " ";
    SCOPED_TRACE(trace);
    const CommandLine line = read(c.arguments);
    EXPECT_EQ(line.asks, c.asks);
    EXPECT_EQ(line.unknown_option, c.unknown_option);
    // Copied into strings so that the comparison is by content, whatever element type the result
    // uses.
    EXPECT_EQ(std::vector<std::string>(line.plain.begin(), line.plain.end()), c.plain);
  }
}

// With a count of 0 there is not even a program name to step over, and argv must not be read.
TEST(CommandLine, NoArgumentsAtAllReadAsARun) {
  const CommandLine line = read_command_line(0, nullptr);
  EXPECT_EQ(line.asks, Asks::run);
  EXPECT_TRUE(line.plain.empty());
}

TEST(CommandLine, QuotedTextCannotDriveTheTerminal) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // The explicit length 3 keeps the zero byte in its case; without it the string would end after
  // "a".
  const Case cases[] = {
      {"ALE-BAL", "\"ALE-BAL\""},
      {"", "\"\""},
      {"a b~", "\"a b~\""},
      {"\x1b[2J", "\"\\x1b[2J\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {"\r\n\t\x7f", "\"\\x0d\\x0a\\x09\\x7f\""},
      {"\xc3\xa9\x9b", "\"\\xc3\\xa9\\x9b\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string text = gd::posix::quoted(c.bytes);
    EXPECT_EQ(text, c.expected);
    // Holds for any input, beyond the exact text above. The cast keeps a byte such as 0x9b at 155
    // in the message; as a signed char it would print as -101.
    for (const char byte : text) {
      const auto code = static_cast<unsigned char>(byte);
      EXPECT_TRUE(code >= 0x20 && code < 0x7f) << "byte " << int{code};
    }
  }
}

}  // namespace
