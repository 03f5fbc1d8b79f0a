// What the number entry costs the real program: the time from a key byte written to the
// terminal until its echo comes back, the CPU the editor uses while it waits, and the time
// and memory for long redirected input of rejected lines, beside `cat` of the same output,
// and the same input from a pipe beside it from the file.
// Benchmarks, not tests: they report figures as counters and assert nothing.
//
// usage: gamedays_bench_entry [benchmark flags]   (the program: $GAMEDAYS_BINARY, else the
// build's own)
#include "tests/e2e/terminal_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef GAMEDAYS_DEFAULT_BINARY
#define GAMEDAYS_DEFAULT_BINARY ""
#endif

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using gd::e2e::Options;
using gd::e2e::TerminalHarness;

constexpr int kEchoKeys = 500;
// Start-up leaves work for the first idle wait (the sound device is looked for then): the
// keys are counted and timed once it is done.
constexpr auto kSettle = 1s;
constexpr auto kIdleTime = 5s;
constexpr int kEntryColumn = 67;
constexpr char kEchoed = 'x';  // a byte that no escape sequence of the renderer contains

std::string program() {
  const char* binary = std::getenv("GAMEDAYS_BINARY");
  return binary != nullptr && *binary != '\0' ? binary : GAMEDAYS_DEFAULT_BINARY;
}

// The program started in a terminal and standing at the prompt.
std::unique_ptr<TerminalHarness> at_prompt() {
  Options options;
  options.env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "HOME=/tmp", "SHELL=/bin/sh"};
  auto term = std::make_unique<TerminalHarness>(program(), options);
  if (!term->wait_for(
          [&] { return term->row_trimmed(23).find("Press any key") != std::string::npos; }, 5s)) {
    throw std::runtime_error("no intro screen");
  }
  term->send("x");
  if (!term->wait_for(
          [&] {
            const auto c = term->cursor();
            return c.row == 24 && c.col == kEntryColumn && c.visible;
          },
          5s)) {
    throw std::runtime_error("no prompt");
  }
  return term;
}

double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  const auto index =
      static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[index];
}

#ifndef GAMEDAYS_RAW_ECHO
#define GAMEDAYS_RAW_ECHO ""
#endif

// The floor: a raw-mode echo of each byte, started in a terminal of its own.
std::unique_ptr<TerminalHarness> raw_echo() {
  Options options;
  options.env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "HOME=/tmp"};
  return std::make_unique<TerminalHarness>(GAMEDAYS_RAW_ECHO, options);
}

// Writes `key` and waits until `echoed` comes back; the time it took, or none.
std::optional<double> echo_micros(TerminalHarness& term, char key, char echoed) {
  term.clear_output_log();
  const auto sent = Clock::now();
  term.send(std::string(1, key));
  if (!term.wait_for([&] { return term.output().find(echoed) != std::string::npos; }, 2s)) {
    return std::nullopt;
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - sent).count();
}

// Backspace at the prompt, once the cursor is back at the entry's first column.
bool erase_at_prompt(TerminalHarness& term) {
  term.send("\x7f");
  return term.wait_for([&] { return term.cursor().col == kEntryColumn; }, 2s);
}

// The menu at its prompt with start-up's work done, and beside it the floor.
struct MenuAndFloor {
  std::unique_ptr<TerminalHarness> menu = at_prompt();
  std::unique_ptr<TerminalHarness> floor = raw_echo();
  MenuAndFloor() { menu->drain(kSettle, kSettle); }
};

// Each key: 'x' written to the menu's prompt, timed until the byte comes back; then
// Backspace, untimed, so that every timed key is echoed on the same cell with the same
// redraw. Beside it, in turn, the same byte to the raw echo.
void BM_KeystrokeEcho(benchmark::State& state) {
  MenuAndFloor both;
  TerminalHarness* term = both.menu.get();
  TerminalHarness* floor = both.floor.get();
  std::vector<double> micros;
  std::vector<double> floor_micros;
  for (auto _ : state) {
    micros.clear();
    floor_micros.clear();
    for (int key = 0; key < kEchoKeys; ++key) {
      const auto echo = echo_micros(*term, kEchoed, kEchoed);
      const auto floor_echo = echo_micros(*floor, kEchoed, kEchoed);
      if (!echo || !floor_echo) {
        state.SkipWithError("no echo");
        return;
      }
      micros.push_back(*echo);
      floor_micros.push_back(*floor_echo);
      if (!erase_at_prompt(*term)) {
        state.SkipWithError("no Backspace");
        return;
      }
    }
  }
  state.counters["median_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["raw_echo_median_us"] = percentile(floor_micros, 0.5);
  state.counters["x_raw_echo"] = percentile(micros, 0.5) / percentile(floor_micros, 0.5);
  state.counters["keys"] = static_cast<double>(micros.size());
}
BENCHMARK(BM_KeystrokeEcho)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The system calls a process makes while `keys` keys are typed into `term` one at a time,
// each waited for (`echoed` tells when), counted by strace attached to it meanwhile; the
// calls that failed beside them. None where strace can't be run.
struct Calls {
  double total = 0;
  double failed = 0;
};

std::optional<Calls> calls_while_typing(TerminalHarness& term, int keys,
                                        const std::function<bool(TerminalHarness&, int)>& type) {
  const std::string summary = "/tmp/gamedays_bench_strace_" + std::to_string(getpid());
  const pid_t tracer = fork();
  if (tracer == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    const std::string pid = std::to_string(term.pid());
    execlp("strace", "strace", "-f", "-c", "-o", summary.c_str(), "-p", pid.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Attached once the process names its tracer.
  auto traced = [&] {
    std::ifstream status("/proc/" + std::to_string(term.pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) == tracer;
    }
    return false;
  };
  const auto deadline = Clock::now() + 5s;
  while (!traced() && Clock::now() < deadline) term.drain(5ms, 5ms);
  bool typed = traced();
  for (int key = 0; typed && key < keys; ++key) typed = type(term, key);
  kill(tracer, SIGINT);
  int status = 0;
  waitpid(tracer, &status, 0);
  std::ifstream in(summary);
  std::string line;
  std::optional<Calls> calls;
  // The last line: "100.00  seconds  usecs/call  calls  [errors]  total".
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
    if (words.size() >= 5 && words.back() == "total") {
      calls = Calls{std::stod(words[3]), words.size() == 6 ? std::stod(words[4]) : 0.0};
    }
  }
  std::remove(summary.c_str());
  if (!typed || !calls) return std::nullopt;
  return calls;
}

constexpr int kCountedKeys = 200;

// At the prompt, once start-up's work is done: 'x' and Backspace in turn, each once it
// shows; beside it the raw echo.
void BM_KeystrokeSystemCalls(benchmark::State& state) {
  MenuAndFloor both;
  std::optional<Calls> menu;
  std::optional<Calls> echo;
  for (auto _ : state) {
    menu = calls_while_typing(*both.menu, kCountedKeys, [](TerminalHarness& t, int key) {
      if (key % 2 == 1) return erase_at_prompt(t);
      t.send(std::string(1, kEchoed));
      return t.wait_for([&] { return t.cursor().col == kEntryColumn + 1; }, 2s);
    });
    echo = calls_while_typing(*both.floor, kCountedKeys, [](TerminalHarness& t, int) {
      return echo_micros(t, kEchoed, kEchoed).has_value();
    });
  }
  if (!menu || !echo) {
    state.SkipWithError("strace could not count (is it installed?)");
    return;
  }
  state.counters["calls_per_key"] = menu->total / kCountedKeys;
  state.counters["failed_per_key"] = menu->failed / kCountedKeys;
  state.counters["raw_echo_calls_per_key"] = echo->total / kCountedKeys;
}
BENCHMARK(BM_KeystrokeSystemCalls)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// utime + stime of a process, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto after_name = text.rfind(')');
  if (after_name == std::string::npos) return 0.0;
  // Fields from the state (field 3) on; utime and stime are fields 14 and 15.
  std::vector<std::string> fields;
  std::size_t at = after_name + 2;
  while (at < text.size()) {
    const auto end = text.find(' ', at);
    fields.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (fields.size() < 13) return 0.0;
  const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_IdleEditorCpu(benchmark::State& state) {
  auto term = at_prompt();
  double used = 0.0;
  for (auto _ : state) {
    const double before = cpu_seconds(term->pid());
    term->drain(kIdleTime, kIdleTime);
    used = cpu_seconds(term->pid()) - before;
  }
  state.counters["cpu_ms_per_5s"] = used * 1000.0;
  state.counters["cpu_percent"] = used / std::chrono::duration<double>(kIdleTime).count() * 100.0;
}
BENCHMARK(BM_IdleEditorCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One byte for the intro wait, then rejected lines up to `size` bytes; the end of the input
// ends the program with its report.
std::string input_of_rejected_lines(std::size_t size) {
  const std::string path = "/tmp/gamedays_bench_entry_" + std::to_string(size) + ".in";
  std::string input = "x";
  while (input.size() + 4 <= size) input += "abc\r";
  std::ofstream(path, std::ios::binary) << input;
  return path;
}

struct Run {
  double wall_ms = 0;
  double cpu_ms = 0;  // user + system
  long max_rss_kb = 0;
  bool ok = false;
};

// Runs `argv` with standard input from `in` (through a pipe that a process of its own fills
// from the file, where `piped`) and standard output to `out`, and waits for it.
Run run_redirected(const std::vector<std::string>& argv, const std::string& in,
                   const std::string& out, bool piped = false) {
  const auto start = Clock::now();
  int pipe_ends[2] = {-1, -1};
  pid_t feeder = -1;
  if (piped) {
    if (::pipe(pipe_ends) != 0) return {};
    feeder = fork();
    if (feeder == 0) {
      ::close(pipe_ends[0]);
      const int in_fd = open(in.c_str(), O_RDONLY);
      char block[65536];
      for (ssize_t got; in_fd >= 0 && (got = ::read(in_fd, block, sizeof block)) > 0;) {
        for (ssize_t at = 0; at < got;) {
          const ssize_t wrote =
              ::write(pipe_ends[1], block + at, static_cast<std::size_t>(got - at));
          if (wrote <= 0) _exit(1);
          at += wrote;
        }
      }
      _exit(0);
    }
  }
  const pid_t child = fork();
  if (child == 0) {
    const int in_fd = piped ? pipe_ends[0] : open(in.c_str(), O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || out_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0) _exit(126);
    if (piped) ::close(pipe_ends[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (piped) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
  }
  int status = 0;
  rusage usage{};
  Run run;
  run.ok = child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  run.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (feeder > 0) waitpid(feeder, &status, 0);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  run.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.max_rss_kb = usage.ru_maxrss;
  return run;
}

// The system calls of the program over `input`, from a pipe or from the file, counted by
// strace; none where it can't be run.
std::optional<double> calls_over(const std::string& input, bool piped) {
  const std::string summary = "/tmp/gamedays_bench_calls_" + std::to_string(getpid());
  if (!run_redirected({"strace", "-f", "-c", "-o", summary, program()}, input, "/dev/null", piped)
           .ok) {
    return std::nullopt;
  }
  std::ifstream in(summary);
  std::optional<double> calls;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
    if (words.size() >= 5 && words.back() == "total") calls = std::stod(words[3]);
  }
  std::remove(summary.c_str());
  return calls;
}

constexpr int kRedirectedRounds = 15;

// The program's output for rejected lines, beside `cat` copying that very output: both to
// /dev/null, in interleaved rounds, medians.
void BM_RedirectedRejectedLines(benchmark::State& state) {
  const std::string input = input_of_rejected_lines(static_cast<std::size_t>(state.range(0)));
  const std::string output = input + ".out";
  std::vector<double> wall, cpu, cat_wall, cat_cpu;
  long max_rss_kb = 0;
  for (auto _ : state) {
    if (!run_redirected({program()}, input, output).ok) {
      state.SkipWithError("the program did not end with exit code 0");
      return;
    }
    for (int round = 0; round < kRedirectedRounds; ++round) {
      const Run menu = run_redirected({program()}, input, "/dev/null");
      const Run cat = run_redirected({"cat", output}, "/dev/null", "/dev/null");
      if (!menu.ok || !cat.ok) {
        state.SkipWithError("a run did not end with exit code 0");
        return;
      }
      wall.push_back(menu.wall_ms);
      cpu.push_back(menu.cpu_ms);
      cat_wall.push_back(cat.wall_ms);
      cat_cpu.push_back(cat.cpu_ms);
      max_rss_kb = std::max(max_rss_kb, menu.max_rss_kb);
    }
  }
  std::ifstream written(output, std::ios::binary | std::ios::ate);
  state.counters["output_MB"] = static_cast<double>(written.tellg()) / 1e6;
  state.counters["wall_ms"] = percentile(wall, 0.5);
  state.counters["cat_wall_ms"] = percentile(cat_wall, 0.5);
  state.counters["x_cat_wall"] = percentile(wall, 0.5) / percentile(cat_wall, 0.5);
  state.counters["cpu_ms"] = percentile(cpu, 0.5);
  state.counters["cat_cpu_ms"] = percentile(cat_cpu, 0.5);
  state.counters["max_rss_kb"] = static_cast<double>(max_rss_kb);
  std::remove(input.c_str());
  std::remove(output.c_str());
}
BENCHMARK(BM_RedirectedRejectedLines)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same rejected lines from a pipe, beside the same from the file, in interleaved rounds,
// medians; and the system calls per kB of input of each.
void BM_PipedRejectedLines(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const std::string input = input_of_rejected_lines(size);
  std::vector<double> piped_wall, file_wall;
  for (auto _ : state) {
    for (int round = 0; round < kRedirectedRounds; ++round) {
      const Run piped = run_redirected({program()}, input, "/dev/null", true);
      const Run file = run_redirected({program()}, input, "/dev/null");
      if (!piped.ok || !file.ok) {
        state.SkipWithError("a run did not end with exit code 0");
        return;
      }
      piped_wall.push_back(piped.wall_ms);
      file_wall.push_back(file.wall_ms);
    }
  }
  state.counters["pipe_wall_ms"] = percentile(piped_wall, 0.5);
  state.counters["file_wall_ms"] = percentile(file_wall, 0.5);
  state.counters["x_file_wall"] = percentile(piped_wall, 0.5) / percentile(file_wall, 0.5);
  const double kb = static_cast<double>(size) / 1000.0;
  if (const auto calls = calls_over(input, true)) state.counters["pipe_calls_per_kB"] = *calls / kb;
  if (const auto calls = calls_over(input, false))
    state.counters["file_calls_per_kB"] = *calls / kb;
  std::remove(input.c_str());
}
BENCHMARK(BM_PipedRejectedLines)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
