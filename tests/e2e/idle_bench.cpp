// Measures the CPU the program uses while it waits: at the intro screen and in the line
// editor, each for a few seconds, read from /proc/<pid>/stat (user + system time).
//
// usage: gamedays_idle [path-to-gamedays] [seconds]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/terminal_harness.h"

namespace {

using namespace std::chrono_literals;

// User plus system time of `pid`, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoll(field);
    if (index == 15) {
      system = std::stoll(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double idle_share(gd::e2e::TerminalHarness& term, int seconds) {
  const double before = cpu_seconds(term.pid());
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds span(seconds * 1000);
  term.drain(span, span + 1s);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return (cpu_seconds(term.pid()) - before) / elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : "";
  if (binary.empty() && std::getenv("GAMEDAYS_BINARY")) binary = std::getenv("GAMEDAYS_BINARY");
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (binary.empty() || seconds <= 0) {
    std::fprintf(stderr, "usage: %s path-to-gamedays [seconds]\n", argv[0]);
    return 2;
  }
  gd::e2e::Options options;
  options.env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "SHELL=/bin/sh"};
  gd::e2e::TerminalHarness term(binary, options);
  if (!term.wait_for_text(23, "Press any key to start.", 5s)) return 1;
  const double intro = idle_share(term, seconds);
  term.send("x");
  if (!term.wait_for_text(24, "Select the team number", 5s)) return 1;
  const double editor = idle_share(term, seconds);
  std::printf("CPU while the intro waits %d s:   %.3f%% of one core (bar: under 0.5%%)\n", seconds,
              intro * 100);
  std::printf("CPU while the editor waits %d s:  %.3f%% of one core (bar: under 0.5%%)\n", seconds,
              editor * 100);
  term.send("27\r");
  return term.wait_exit(5s) == 0 ? 0 : 1;
}
