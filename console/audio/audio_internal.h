// The parts of the speakers: the step positions in a sample stream, the square-wave synthesis,
// the stream that runs the step handler at its samples, the WAV file, and each speaker. Only
// the speakers and their tests use these; everyone else goes through audio.h.
#pragma once

#include <signal.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "console/platform/audio.h"

namespace gd::platform {

inline constexpr int kSampleRate = 48000;
inline constexpr int kTimerInputTicks = 1193182;  // per second
inline constexpr int kStepTicks = 2048;           // timer input ticks per step
// One step: 2048 / 1,193,182 s, about 1.7164 ms.
using StepPeriod = std::chrono::duration<double, std::nano>;
inline constexpr StepPeriod kStepPeriod{2048.0e9 / kTimerInputTicks};

// Where the steps fall in a 48 kHz stream. A step is 48000 * 2048 / 1193182 = 82.388...
// samples; the fraction is carried exactly, so step n begins at sample floor(n * 82.388...).
class StepSampleClock {
 public:
  // Samples from the previous step (or the start) to the next one: 82 or 83.
  int next_step_samples();

 private:
  std::int64_t carried = 0;  // in 1/kTimerInputTicks of a sample
};

// The speaker's square wave of 1,193,182 / divisor Hz, band-limited by additive synthesis:
// the odd harmonics below the limit of hearing, so nothing aliases and a pitch above hearing
// (divisor 18, 66 kHz) is silence.
class SquareSynth {
 public:
  static constexpr double kHearingLimitHz = 20000.0;
  static constexpr double kLevel = 0.4;  // of full scale; the Gibbs overshoot stays below 0.45

  // The pitch from the next sample on, beginning a new period there.
  void set_divisor(std::uint16_t divisor);
  void silence();
  // The next sample, -kLevel to kLevel apart from the overshoot.
  float next_sample();
  int harmonics() const { return harmonic_count; }

 private:
  double phase = 0.0;  // radians in the period, 0 to 2 pi
  double phase_step = 0.0;
  int harmonic_count = 0;  // odd harmonics 1, 3, 5, ... sounded; 0 is silence
};

// The speaker as a 48 kHz sample stream that keeps its own step clock: while it runs, the
// handler is called at the exact sample where each step begins, and the pitch it sets sounds
// from that sample on. Not locked: its owner calls it under one lock (the handler's calls
// come from inside `render`).
class SpeakerStream {
 public:
  // Switched on, silent; the first step comes one step period later.
  void start(StepHandler& handler);
  void stop();
  void set_divisor(std::uint16_t divisor);
  bool running() const { return current_handler != nullptr; }
  StepHandler* handler() const { return current_handler; }

  // Fills `out`, running the steps that fall in it. Returns how many samples were rendered
  // while the stream ran: out.size(), or the sample at which a step stopped it.
  std::size_t render(std::span<std::int16_t> out);

 private:
  StepHandler* current_handler = nullptr;
  StepSampleClock step_clock;
  SquareSynth synth;
  int samples_to_step = 0;
  bool pitch_set = false;
};

// The 44 bytes in front of `sample_count` samples of 48 kHz mono 16-bit PCM.
std::array<std::uint8_t, 44> wav_header(std::uint32_t sample_count);

// A WAV file that is complete after every append: the samples are written first, then the
// sizes in the header, so the file stays readable however the program ends.
class WavWriter {
 public:
  ~WavWriter();
  // Makes a new file at `path`, replacing a regular file there; false, with `failure`
  // telling why, when it cannot.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return fd >= 0; }
  bool append(std::span<const std::int16_t> samples);
  bool append_silence(std::int64_t sample_count);
  std::int64_t samples_written() const { return written; }
  // Why the last open or append failed.
  const std::string& failure() const { return why; }

 private:
  bool failed(std::string_view what);

  int fd = -1;
  std::int64_t written = 0;
  std::string why;
};

// Starts `body` on a new thread with every signal blocked, so that the signals come to the
// flow's thread alone and no system call of a clock thread is cut short by one.
std::thread start_quiet_thread(std::function<void()> body);

// What a speaker's clock asks of the system: a thread, and the time. Tests hand in a system
// that refuses threads and a clock they move themselves.
struct ClockServices {
  // Throws std::system_error when the system has no thread to give (the process limit, the
  // address space).
  std::function<std::thread(std::function<void()>)> start_thread = start_quiet_thread;
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// Blocks every signal on this thread for its lifetime: threads that a library starts inside
// (the audio device's) inherit the mask.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved{};
};

// A clock without sound: a thread that exists only while the speaker runs and calls the
// handler every `step_period` of the monotonic clock. When no thread can be had the clock
// needs none: the flow's waits run its steps (Speaker::run_due_steps), on the same times.
std::unique_ptr<Speaker> make_silent_speaker(StepPeriod step_period = kStepPeriod,
                                             ClockServices services = {});
// The speaker's output into a WAV file, rendered in real time on a thread (see audio_wav.cpp).
std::unique_ptr<Speaker> make_wav_speaker(const std::string& path, ClockServices services = {});
// The audio device through SDL, opened ahead in the background or else at the first start;
// the silent clock when there is no device or it goes away.
std::unique_ptr<Speaker> make_sdl_speaker();

}  // namespace gd::platform
