// Runs key sequences on the terminal program in the pseudo-terminal harness and prints, as
// JSON, what each left: the rows, the cursor, the exit code (null while it runs) and the
// printout, so that the page's test can run the same sequences on the page and compare.
// Usage: terminal_replay GAMEDAYS SEQUENCE...
// A sequence is steps separated by blanks; a step is text with keys in angle brackets
// (<Enter>, <Esc>, <Space>, <PgDn>, <PgUp>, <Up>, <Down>, <Home>, <End>, <Left>, <Del>,
// <Backspace>, <Ctrl+T>, <Break>, <Pause>, <Echo>). After each step the screen is let settle.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"
#include "web/web_canvas.h"

namespace {

using namespace std::chrono_literals;

// clang-format off
const std::map<std::string, std::string> kKeys = {
    {"Enter", "\r"},        {"Esc", "\x1b"},        {"Space", " "},
    {"PgDn", "\x1b[6~"},    {"PgUp", "\x1b[5~"},    {"Up", "\x1b[A"},
    {"Home", "\x1b[H"},     {"End", "\x1b[F"},      {"Left", "\x1b[D"},
    {"Down", "\x1b[B"},
    {"Del", "\x1b[3~"},     {"Backspace", "\x7f"},  {"Ctrl+T", "\x14"},
    {"Break", "\x1c"},      {"Pause", "\x1d"},      {"Echo", "\x1e"},
};
// clang-format on

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The keys of one step as terminal bytes, each key on its own.
std::vector<std::string> keys_of(const std::string& step) {
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < step.size();) {
    if (step[at] == '<') {
      const std::size_t end = step.find('>', at);
      const auto found = kKeys.find(step.substr(at + 1, end - at - 1));
      if (end == std::string::npos || found == kKeys.end()) {
        throw std::runtime_error("no such key in " + step);
      }
      keys.push_back(found->second);
      at = end + 1;
    } else {
      keys.emplace_back(1, step[at++]);
    }
  }
  return keys;
}

std::string replay(const std::string& program, const std::string& sequence) {
  const std::filesystem::path printer = std::filesystem::temp_directory_path() /
                                        ("gamedays-replay-" + std::to_string(getpid()) + ".prn");
  std::filesystem::remove(printer);
  gd::e2e::Options options;
  options.env = gd::e2e::plain_environment({"GAMEDAYS_PRINTER=" + printer.string()});
  gd::e2e::TerminalHarness term(program, options);
  term.drain(300ms);
  std::optional<int> exit_code;
  std::istringstream steps(sequence);
  for (std::string step; steps >> step;) {
    for (const std::string& key : keys_of(step)) {
      term.send(key);
      term.drain(key == "\x1b" ? 100ms : 40ms);
    }
    term.drain(150ms);
  }
  exit_code = term.wait_exit(200ms);
  std::ostringstream out;
  out << "{\"sequence\": " << quoted(sequence) << ", \"rows\": [";
  for (int row = 1; row <= term.rows(); ++row)
    out << (row > 1 ? ", " : "") << quoted(term.row_text(row));
  const auto cursor = term.cursor();
  out << "], \"cursor\": {\"row\": " << cursor.row << ", \"column\": " << cursor.col
      << ", \"visible\": " << (cursor.visible ? "true" : "false")
      << "}, \"exit\": " << (exit_code ? std::to_string(*exit_code) : "null");
  std::ifstream file(printer, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  out << ", \"printout\": " << quoted(gd::web::printer_text(bytes.str())) << "}";
  std::filesystem::remove(printer);
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: terminal_replay GAMEDAYS SEQUENCE...\n";
    return 2;
  }
  std::cout << "[";
  for (int i = 2; i < argc; ++i) std::cout << (i > 2 ? ",\n " : "\n ") << replay(argv[1], argv[i]);
  std::cout << "\n]\n";
  return 0;
}
