// Measures what the tones cost: the memory and the shared objects of the program at the
// prompt and after a wrong entry, beside dialog's at its input box; the times the process
// wakes while the wrong-entry tones sound, with the default sound and with a WAV capture,
// beside the step clock's rate and the tone changes; and the size of a capture with an idle
// stretch between two wrong entries, beside the tones' own samples; and with a sound device
// that plays at real time (the tests' ALSA plug-in through a configuration of the bench's
// own, its delay what it holds), the wrong-entry screen beside the WAV capture's, and the
// wake-ups while the tones sound.
//
// usage: gamedays_audio path-to-gamedays [idle-seconds]
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/terminal_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kStepClockHz = 1193182.0 / 2048.0;
constexpr double kWrongEntrySeconds = 397 * 2048.0 / 1193182.0;  // step 1 to the stop
constexpr int kWrongEntryCalls = 9;  // each tone's first step and the two at its end, the stop
constexpr long long kWrongEntrySampleBytes = 2LL * 32708;

// How many times `figure` is its peer's.
double ratio(double figure, double peer) { return figure / peer; }

struct Memory {
  long peak_kb = 0;
  std::size_t objects = 0;
};

Memory memory_of(pid_t pid) {
  Memory found;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) found.peak_kb = std::atol(line.c_str() + 6);
  }
  // The files mapped: the program, its shared objects, and whatever else they map.
  std::ifstream maps(proc + "/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos) files.insert(line.substr(slash));
  }
  found.objects = files.size();
  return found;
}

// Voluntary and forced context switches of every thread of `pid`: each is a wake-up.
long long wake_ups(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  long long total = 0;
  DIR* dir = ::opendir(tasks.c_str());
  if (dir == nullptr) return 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream status(tasks + "/" + entry->d_name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos)
        total += std::atoll(line.c_str() + line.find(':') + 1);
    }
  }
  ::closedir(dir);
  return total;
}

gd::e2e::Options options_with(const std::vector<std::string>& extra) {
  gd::e2e::Options options;
  options.env = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "SHELL=/bin/sh", "HOME=/tmp"};
  options.env.insert(options.env.end(), extra.begin(), extra.end());
  return options;
}

bool reach_prompt(gd::e2e::TerminalHarness& term) {
  if (!term.wait_for_text(23, "Press any key to start.", 5s)) return false;
  term.send(" ");
  return term.wait_for_text(24, "Select the team number", 5s);
}

// '0' Enter; the milliseconds until "W R O N G" shows, the median of `rounds` entries.
double wrong_screen_ms(gd::e2e::TerminalHarness& term, int rounds) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const auto entered = Clock::now();
    term.send("0\r");
    if (!term.wait_for_text(10, "W R O N G", 5s)) return -1;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - entered).count());
    // The tones' end, then a key back to the prompt.
    term.drain(1s, 2s);
    term.send(" ");
    if (!term.wait_for_text(24, "Select the team number", 5s)) return -1;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// '0' Enter, until the bell after the tones (a key the line editor refuses rings it) and the
// prompt. Returns the wake-ups per second from Enter to the bell.
double wrong_entry(gd::e2e::TerminalHarness& term) {
  term.clear_output_log();
  const long long before = wake_ups(term.pid());
  const auto entered = Clock::now();
  term.send("0\r");
  term.wait_for_text(10, "W R O N G", 5s);
  term.send("x\x1b[A");
  term.wait_for([&] { return term.output().find('\a') != std::string::npos; }, 5s);
  const std::chrono::duration<double> took = Clock::now() - entered;
  const long long woke = wake_ups(term.pid()) - before;
  term.wait_for_text(24, "Select the team number", 5s);
  return static_cast<double>(woke) / took.count();
}

void end(gd::e2e::TerminalHarness& term) {
  term.send("\x1b"
            "27\r");
  term.wait_exit(5s);
}

// With a sound device that plays at real time, beside the WAV capture: the wrong entry's
// screen, and the wake-ups while its tones sound.
int device_beside_capture(const std::string& binary, const std::string& wav, double capture_wakes) {
  // A sound device that plays at real time, beside the WAV capture.
  constexpr int kScreenRounds = 7;
  const std::string home = "/tmp/gamedays_audio_bench_home_" + std::to_string(::getpid());
  ::mkdir(home.c_str(), 0700);
  std::ofstream(home + "/.asoundrc")
      << "pcm_type.gamedays_test { lib \"" GAMEDAYS_ALSA_TEST_PLUGIN "\" }\n"
      << "pcm.!default { type gamedays_test realtime true }\n";
  double device_ms = 0;
  double device_wakes = 0;
  double device_open_wakes = 0;
  double capture_ms = 0;
  {
    auto options = options_with({});
    options.env[3] = "HOME=" + home;
    gd::e2e::TerminalHarness term(binary, options);
    if (!reach_prompt(term)) return 1;
    device_wakes = wrong_entry(term);       // the device opened at its first tone
    device_open_wakes = wrong_entry(term);  // the device open
    device_ms = wrong_screen_ms(term, kScreenRounds);
    end(term);
  }
  {
    gd::e2e::TerminalHarness term(binary, options_with({"GAMEDAYS_AUDIO_FILE=" + wav}));
    if (!reach_prompt(term)) return 1;
    capture_ms = wrong_screen_ms(term, kScreenRounds);
    end(term);
  }
  std::remove(wav.c_str());
  std::remove((home + "/.asoundrc").c_str());
  ::rmdir(home.c_str());
  std::printf("the wrong entry's screen after Enter, median of %d: a sound device playing at real"
              " time %.1f ms, the WAV capture %.1f ms  (difference %+.1f ms, bar 5 ms)\n",
              kScreenRounds, device_ms, capture_ms, device_ms - capture_ms);
  std::printf("wake-ups a second while the wrong-entry tones sound on that device: %.0f with its"
              " opening, %.0f once open  (bar: under 60; the WAV capture %.0f)\n",
              device_wakes, device_open_wakes, capture_wakes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : "";
  if (binary.empty() && std::getenv("GAMEDAYS_BINARY")) binary = std::getenv("GAMEDAYS_BINARY");
  const int idle_seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  if (binary.empty() || idle_seconds < 0) {
    std::fprintf(stderr, "usage: %s path-to-gamedays [idle-seconds]\n", argv[0]);
    return 2;
  }
  const std::string wav = "/tmp/gamedays_audio_bench_" + std::to_string(::getpid()) + ".wav";

  // Memory, with the default sound: the prompt, then after a wrong entry.
  Memory prompt;
  Memory after;
  double default_wakes = 0.0;
  {
    gd::e2e::TerminalHarness term(binary, options_with({}));
    if (!reach_prompt(term)) return 1;
    term.drain(200ms, 1s);
    prompt = memory_of(term.pid());
    default_wakes = wrong_entry(term);
    after = memory_of(term.pid());
    end(term);
  }
  Memory dialog;
  {
    gd::e2e::TerminalHarness term("/usr/bin/dialog", [] {
      auto options = options_with({});
      options.args = {"--inputbox", "Select the team number", "8", "40"};
      return options;
    }());
    term.wait_for([&] { return term.output().find("Select the team number") != std::string::npos; },
                  5s);
    term.drain(200ms, 1s);
    dialog = memory_of(term.pid());
    term.send("\x1b\x1b");
    term.wait_exit(2s);
  }
  std::printf(
      "peak RSS at the prompt:           %6ld kB  (dialog's input box: %ld kB; %.2fx, bar 1.2x)\n",
      prompt.peak_kb, dialog.peak_kb,
      ratio(static_cast<double>(prompt.peak_kb), static_cast<double>(dialog.peak_kb)));
  std::printf("peak RSS after a wrong entry:     %6ld kB  (%.2fx dialog's)\n", after.peak_kb,
              ratio(static_cast<double>(after.peak_kb), static_cast<double>(dialog.peak_kb)));
  std::printf("files mapped at the prompt:       %6zu     (dialog: %zu; %.2fx, bar 1.2x)\n",
              prompt.objects, dialog.objects,
              ratio(static_cast<double>(prompt.objects), static_cast<double>(dialog.objects)));
  std::printf("files mapped after a wrong entry: %6zu     (%.2fx dialog's)\n", after.objects,
              ratio(static_cast<double>(after.objects), static_cast<double>(dialog.objects)));

  // The capture: wake-ups while the tones sound, and the file after an idle stretch.
  double capture_wakes = 0.0;
  Memory capture_after;
  {
    gd::e2e::TerminalHarness term(binary, options_with({"GAMEDAYS_AUDIO_FILE=" + wav}));
    if (!reach_prompt(term)) return 1;
    capture_wakes = wrong_entry(term);
    capture_after = memory_of(term.pid());
    term.drain(std::chrono::seconds(idle_seconds), std::chrono::seconds(idle_seconds) + 5s);
    wrong_entry(term);
    end(term);
  }
  std::printf("after a wrong entry into a WAV capture: peak RSS %ld kB, %zu files mapped\n",
              capture_after.peak_kb, capture_after.objects);
  std::printf(
      "wake-ups a second while the wrong-entry tones sound: default sound %.0f, WAV capture %.0f"
      "  (the step clock: %.1f; the tone changes: %.1f)\n",
      default_wakes, capture_wakes, kStepClockHz, kWrongEntryCalls / kWrongEntrySeconds);
  struct stat file {};
  if (::stat(wav.c_str(), &file) != 0) return 1;
  std::printf("WAV capture, two wrong entries %d s apart: %lld bytes long, %lld bytes on disk"
              "  (the tones' samples: %lld bytes)\n",
              idle_seconds, static_cast<long long>(file.st_size),
              static_cast<long long>(file.st_blocks) * 512, 2 * kWrongEntrySampleBytes + 44);
  std::remove(wav.c_str());

  return device_beside_capture(binary, wav, capture_wakes);
}
