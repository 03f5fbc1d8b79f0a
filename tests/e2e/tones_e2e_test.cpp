// The tones of the real program, heard through its WAV capture (GAMEDAYS_AUDIO_FILE): the
// wrong-entry tones and the tone of a number between 26 and 27, each as long as the step clock
// says to the sample, with no gap; the bell of the line editor waiting for them; a complete
// file however the program ends; and, on the audio device, nothing of the audio stack on the
// screen and the same timing with sound or without.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"
#include "tests/e2e/wav_reader.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeviceLead = 30ms;  // how far ahead of real time the device's samples are made
constexpr std::uint16_t kDivisor75 = 15909;
constexpr std::uint16_t kDivisor200 = 5965;
constexpr std::uint16_t kDivisor175 = 6818;
constexpr char kUpArrow[] = "\x1b[A";  // refused by the line editor: it rings the bell

struct Tone {
  std::uint16_t divisor;
  int steps;
};
const std::vector<Tone> kWrongEntryTones = {
    {kDivisor75, 99}, {kDivisor200, 99}, {kDivisor75, 99}, {kDivisor200, 99}};
const std::vector<Tone> kBetweenTone = {{kDivisor175, 66}};

// The samples the tones fill from the start of the player's run: its first step is step 1.
std::int64_t samples_of(const std::vector<Tone>& tones) {
  int steps = 1;
  for (const Tone& tone : tones) steps += tone.steps;
  return step_sample(steps);
}

Clock::duration time_of(std::int64_t samples) {
  return std::chrono::microseconds(samples * 1'000'000 / kCaptureRate);
}

// The tones found against the tones asked for, from step 1 of a run that began at sample 0:
// each starts and ends at its steps' samples exactly; the pitch by zero crossings and by the
// spectrum within 0.5% of 1,193,182 / divisor. With `cut_short`, the capture may end inside
// the last tone found.
void expect_tones(const std::vector<std::int16_t>& samples, const std::vector<Tone>& tones,
                  bool cut_short = false) {
  const std::vector<ToneSegment> found = find_tones(samples);
  if (cut_short) {
    ASSERT_GE(found.size(), 1u);
    ASSERT_LE(found.size(), tones.size());
  } else {
    ASSERT_EQ(found.size(), tones.size());
  }
  int step = 1;
  for (std::size_t k = 0; k < found.size(); ++k) {
    SCOPED_TRACE("tone " + std::to_string(k + 1));
    const std::int64_t start = step_sample(step);
    step += tones[k].steps;
    const std::int64_t length = step_sample(step) - start;
    EXPECT_EQ(found[k].start, start);
    // A cut tone ends with the file; a few samples of the next tone may have joined it.
    if (cut_short && k + 1 == found.size()) {
      EXPECT_EQ(found[k].start + found[k].length, static_cast<std::int64_t>(samples.size()));
      continue;
    }
    EXPECT_EQ(found[k].length, length);
    const double pitch = 1193182.0 / tones[k].divisor;
    EXPECT_NEAR(found[k].pitch_hz, pitch, pitch * 0.005);
    EXPECT_NEAR(spectral_pitch(samples, found[k], pitch), pitch, pitch * 0.005);
  }
}

class TonesE2E : public testing::Test {
 protected:
  void SetUp() override {
    binary = program_under_test();
    if (binary.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
  }
  void TearDown() override {
    term_.reset();
    std::remove(wav.c_str());
  }

  // The program in a pty with a plain environment and `extra` entries.
  void start(const std::vector<std::string>& extra) {
    Options options;
    options.env = plain_environment(extra);
    term_ = std::make_unique<TerminalHarness>(binary, options);
  }
  void start_with_capture() { start({"GAMEDAYS_AUDIO_FILE=" + wav}); }

  TerminalHarness& term() { return *term_; }

  void reach_prompt() {
    ASSERT_TRUE(term().wait_for_text(23, "Press any key to start.", kTimeout)) << term().dump();
    term().send(" ");
    ASSERT_TRUE(term().wait_for_text(24, "Select the team number", kTimeout)) << term().dump();
  }

  // Every cell of the screen, row by row (the cursor aside: when it is shown again depends on
  // when the screen is read).
  std::string cells() const {
    std::string all;
    for (int row = 1; row <= term_->rows(); ++row) all += term_->row_text(row) + "\n";
    return all;
  }

  bool bell_rang() const { return term_->output().find('\a') != std::string::npos; }

  // '0' Enter, then, typed ahead while the tones sound, a key that leaves the wrong-entry
  // screen and a key the line editor refuses. Returns when the bell has come.
  struct WrongEntryTimes {
    Clock::duration screen_shown;
    Clock::duration prompt_back;
    Clock::duration bell;
  };
  WrongEntryTimes enter_wrong_number_and_ring() {
    const auto entered = Clock::now();
    term().send("0\r");
    EXPECT_TRUE(term().wait_for_text(10, "W R O N G", kTimeout)) << term().dump();
    const auto shown = Clock::now();
    term().send(std::string("x") + kUpArrow);
    EXPECT_TRUE(term().wait_for(
        [&] { return term().row_text(24).find("Select the team number") != std::string::npos; },
        kTimeout))
        << term().dump();
    const auto back = Clock::now();
    EXPECT_TRUE(term().wait_for([&] { return bell_rang(); }, kTimeout)) << term().dump();
    const auto rang = Clock::now();
    return {shown - entered, back - entered, rang - entered};
  }

  // While the program runs: waits (bounded) until the capture holds `samples`; the last
  // samples of a run may reach the file just after the player has stopped.
  WavCapture capture_once_it_holds(std::int64_t samples) {
    WavCapture capture;
    const auto deadline = Clock::now() + kTimeout;
    do {
      capture = read_wav(wav, true);
      if (capture.problem.empty() && static_cast<std::int64_t>(capture.samples.size()) >= samples)
        break;
      term().wait_for([] { return false; }, 10ms);
    } while (Clock::now() < deadline);
    return capture;
  }

  void end_with_27() {
    term().send("27\r");
    EXPECT_EQ(term().wait_exit(kTimeout), 0) << term().dump();
  }

  std::string binary;
  std::string wav = testing::TempDir() + "gamedays_tones_" + std::to_string(getpid()) + ".wav";

 private:
  std::unique_ptr<TerminalHarness> term_;
};

// The bell is put to the test only in a run where the menu was back while the tones still
// sounded: then it had tones to wait for. The tones began after Enter was sent, so they end no
// sooner than their length after it, and a screen seen before that came while they sounded.
// Whether a run gets there depends on how soon the machine lets the program and the harness
// answer (two round trips through the terminal within the last two tones), which a loaded
// machine does not promise: a run that came too late for it proves nothing about the bell and
// is made again, and a program that is never back in time still fails.
TEST_F(TonesE2E, WrongEntryTonesAreExactAndTheBellWaitsForTheirEnd) {
  constexpr int kRuns = 3;
  const auto tones_end = time_of(samples_of(kWrongEntryTones));
  bool tested = false;
  for (int run = 1; run <= kRuns && !tested; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    start_with_capture();
    reach_prompt();
    const WrongEntryTimes times = enter_wrong_number_and_ring();
    // The texts come while the third and fourth tones sound, and the menu came back before the
    // tones ended.
    tested = times.screen_shown < tones_end && times.prompt_back < tones_end;
    if (!tested) {
      std::printf("run %d: texts at %lld ms, menu back at %lld ms, tones over at %lld ms: again\n",
                  run, static_cast<long long>(times.screen_shown / 1ms),
                  static_cast<long long>(times.prompt_back / 1ms),
                  static_cast<long long>(tones_end / 1ms));
    }
    EXPECT_GE(times.bell, tones_end);
    EXPECT_LT(times.bell, tones_end + 2s);

    // While the program still runs, the file is complete with all four tones.
    const WavCapture running = capture_once_it_holds(samples_of(kWrongEntryTones));
    ASSERT_EQ(running.problem, "");
    EXPECT_EQ(static_cast<std::int64_t>(running.samples.size()), samples_of(kWrongEntryTones));
    expect_tones(running.samples, kWrongEntryTones);

    end_with_27();
    const WavCapture ended = read_wav(wav);
    ASSERT_EQ(ended.problem, "");
    EXPECT_EQ(ended.samples, running.samples);
  }
  EXPECT_TRUE(tested) << "in none of " << kRuns
                      << " runs were the texts shown and the menu back before the tones ended";
}

TEST_F(TonesE2E, ANumberBetween26And27SoundsOneToneOf66Steps) {
  start_with_capture();
  reach_prompt();
  const auto entered = Clock::now();
  term().send("26.5\r");
  ASSERT_TRUE(term().wait_for(
      [&] {
        return term().row_text(23).find("26.5") != std::string::npos &&
               term().row_text(24).find("Select the team number") != std::string::npos;
      },
      kTimeout))
      << term().dump();
  term().send(kUpArrow);
  ASSERT_TRUE(term().wait_for([&] { return bell_rang(); }, kTimeout)) << term().dump();
  EXPECT_GE(Clock::now() - entered, time_of(samples_of(kBetweenTone)));

  const WavCapture running = capture_once_it_holds(samples_of(kBetweenTone));
  ASSERT_EQ(running.problem, "");
  EXPECT_EQ(static_cast<std::int64_t>(running.samples.size()), samples_of(kBetweenTone));
  expect_tones(running.samples, kBetweenTone);
  end_with_27();
}

// A second number between 26 and 27 typed while the first one's tone sounds waits for its
// turn and follows that tone without a gap: one run of 132 steps, nothing silent between
// (a tone that came late would start a new run, later than its step).
TEST_F(TonesE2E, ASecondToneAskedForWhileTheFirstSoundsFollowsItWithoutAGap) {
  for (const auto into : {30ms, 60ms, 90ms}) {
    SCOPED_TRACE(std::to_string(into.count()) + " ms into the first tone");
    start_with_capture();
    reach_prompt();
    term().send("26.5\r");
    term().wait_for([] { return false; }, into);
    term().send("26.5\r");
    ASSERT_TRUE(term().wait_for(
        [&] {
          return term().row_text(22).find("26.5") != std::string::npos &&
                 term().row_text(23).find("26.5") != std::string::npos;
        },
        kTimeout))
        << term().dump();
    term().send(kUpArrow);
    ASSERT_TRUE(term().wait_for([&] { return bell_rang(); }, kTimeout)) << term().dump();
    const std::vector<Tone> both = {{kDivisor175, 66}, {kDivisor175, 66}};
    const WavCapture running = capture_once_it_holds(samples_of(both));
    ASSERT_EQ(running.problem, "");
    EXPECT_EQ(static_cast<std::int64_t>(running.samples.size()), samples_of(both));
    // No stretch of silence from the first tone's start on: a band-limited square wave of
    // 175 Hz is near zero for a few samples at a time only.
    int quiet = 0;
    int longest_quiet = 0;
    for (std::size_t i = static_cast<std::size_t>(step_sample(1)) + 1; i < running.samples.size();
         ++i) {
      quiet = std::abs(running.samples[i]) < 64 ? quiet + 1 : 0;
      longest_quiet = std::max(longest_quiet, quiet);
    }
    EXPECT_LT(longest_quiet, 8);
    end_with_27();
  }
}

// A signal ends the program in the middle of the tones: the file's header still counts
// exactly the samples that follow it, and the tones in it are the first ones, exact.
TEST_F(TonesE2E, AnEndingBySignalDuringTheTonesLeavesAValidFile) {
  struct Case {
    int signo;
    int exit_code;
  };
  const Case cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.signo));
    start_with_capture();
    reach_prompt();
    term().send("0\r");
    ASSERT_TRUE(term().wait_for_text(10, "W R O N G", kTimeout)) << term().dump();
    term().signal(c.signo);
    EXPECT_EQ(term().wait_exit(kTimeout), c.exit_code);
    const WavCapture capture = read_wav(wav);
    ASSERT_EQ(capture.problem, "");
    // The fourth request had returned: the second tone had begun.
    EXPECT_GE(static_cast<std::int64_t>(capture.samples.size()), step_sample(100));
    EXPECT_LE(static_cast<std::int64_t>(capture.samples.size()), samples_of(kWrongEntryTones));
    expect_tones(capture.samples, kWrongEntryTones, /*cut_short=*/true);
  }
}

// The audio device through ALSA, whether its default is the machine's own, a device that
// takes every sample (the null plug-in), or a configuration that names none: the screen holds
// only the program's own cells, the same as with the capture, which never touches the audio
// stack, and the bell still waits the tones' time.
TEST_F(TonesE2E, TheAudioStackNeverWritesToTheTerminalAndTimingHolds) {
  start_with_capture();
  reach_prompt();
  enter_wrong_number_and_ring();
  const std::string reference = cells();
  end_with_27();

  const std::string null_device =
      testing::TempDir() + "gamedays_null_" + std::to_string(getpid()) + ".conf";
  std::FILE* conf = std::fopen(null_device.c_str(), "w");
  ASSERT_NE(conf, nullptr);
  std::fputs("pcm.!default { type null }\n", conf);
  std::fclose(conf);
  const std::vector<std::string> configurations = {"", "ALSA_CONFIG_PATH=" + null_device,
                                                   "ALSA_CONFIG_PATH=/nonexistent/asound.conf"};
  for (const std::string& configuration : configurations) {
    SCOPED_TRACE(configuration.empty() ? "the machine's own" : configuration);
    std::vector<std::string> extra;
    if (!configuration.empty()) extra.push_back(configuration);
    start(extra);
    reach_prompt();
    const WrongEntryTimes times = enter_wrong_number_and_ring();
    const auto tones_end = time_of(samples_of(kWrongEntryTones));
    // A device is given its samples ahead of real time, so its steps, the stop among them,
    // may run that much early; what is heard ends later, not sooner.
    EXPECT_GE(times.bell, tones_end - kDeviceLead);
    EXPECT_LT(times.bell, tones_end + 2s);
    EXPECT_EQ(cells(), reference);
    for (const char* word : {"ALSA", "alsa", "pulse", "Pulse", "jack", "JACK", "PipeWire",
                             "pipewire", "rror", "arning"}) {
      EXPECT_EQ(term().output().find(word), std::string::npos) << word;
    }
    end_with_27();
  }
  std::remove(null_device.c_str());
}

// With the default sound settings the first tone of a run costs no more than a later one: the
// audio device is not opened on the flow's path. Median of fresh runs, each measuring the
// first wrong entry's texts and the next one's from Enter on.
TEST_F(TonesE2E, TheFirstWrongEntryIsNoLaterThanTheNext) {
  constexpr int kRuns = 5;
  std::vector<double> extra_ms;
  for (int run = 0; run < kRuns; ++run) {
    start({});
    reach_prompt();
    const WrongEntryTimes first = enter_wrong_number_and_ring();
    term().clear_output_log();
    const WrongEntryTimes next = enter_wrong_number_and_ring();
    extra_ms.push_back(
        std::chrono::duration<double, std::milli>(first.screen_shown - next.screen_shown).count());
    end_with_27();
  }
  std::sort(extra_ms.begin(), extra_ms.end());
  const double median = extra_ms[kRuns / 2];
  RecordProperty("first_minus_next_ms_median", std::to_string(median));
  std::printf("first wrong entry minus the next, ms:");
  for (double ms : extra_ms) std::printf(" %.1f", ms);
  std::printf("; median %.1f\n", median);
  EXPECT_LE(median, 30.0);
}

}  // namespace
}  // namespace gd::e2e
