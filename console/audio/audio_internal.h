// The parts of the speakers: the step positions in a sample stream, the square-wave synthesis,
// the WAV file, the sinks the clock plays into, and the one step clock. Only the speakers and
// their tests use these; everyone else goes through audio.h.
#pragma once

#include <signal.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "console/platform/audio.h"

namespace gd::audio {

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

// The sample at which step n of a run begins, the run's start being sample 0.
std::int64_t sample_of_step(std::int64_t step);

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

// The 44 bytes in front of `sample_count` samples of 48 kHz mono 16-bit PCM.
std::array<std::uint8_t, 44> wav_header(std::uint32_t sample_count);

// A WAV file that is complete after every write: the samples are written first, then the
// sizes in the header, so the file stays readable however the program ends. Silence before
// a write is left as a hole in the file, which reads as zeros and takes no disk.
class WavWriter {
 public:
  // The most samples the header's 32-bit sizes can count.
  static constexpr std::int64_t kLongestCapture = (0xFFFFFFFFll - 36) / 2;

  ~WavWriter();
  // Makes a new file at `path`, replacing a regular file there; false, with `failure`
  // telling why, when it cannot.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return fd >= 0; }
  // The samples from sample `at` of the capture on (at least samples_written()); what lies
  // between is silence. False, with `failure` telling why, when they cannot all be written:
  // the file then ends where it ended before.
  bool write_at(std::int64_t at, std::span<const std::int16_t> samples);
  bool append(std::span<const std::int16_t> samples) { return write_at(written, samples); }
  bool append_silence(std::int64_t sample_count) { return write_at(written + sample_count, {}); }
  std::int64_t samples_written() const { return written; }
  // The last write reached kLongestCapture: what fitted is in the file, the rest is not.
  bool full() const { return is_full; }
  // Why the last open or write failed.
  const std::string& failure() const { return why; }

 private:
  bool failed(std::string_view what);

  int fd = -1;
  std::int64_t written = 0;
  bool is_full = false;
  std::string why;
};

// Where the step clock's output goes: the audio device, a WAV file, or nothing. The clock
// calls it on its own thread (or the flow's, where it has none), under its lock unless said
// otherwise; no call may wait on a device: one that can (a sound device's) is made on a
// thread of the device's own (make_threaded_sink).
class Sink {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Sink() = default;
  // Whether there may be anything to open: a quick look, on the flow's thread at the first
  // start. A clock with nowhere to play needs no thread: the flow's waits run its steps.
  virtual bool may_open() { return true; }
  // Before the samples of a run, without the clock's lock: opens what the sink writes to, the
  // first time and after `close`. False when there is nothing to write to; a sink that failed
  // remembers it and does not try again.
  virtual bool open() = 0;
  // Gives back what `open` took, without the clock's lock.
  virtual void close() = 0;
  // How far ahead of real time the samples must be made (the device's buffer), and how long,
  // of that, the step after one that lets the flow act may wait for the flow. Both may change
  // during a run (a device that opens late, or is given up): the steps then follow.
  virtual std::chrono::nanoseconds lead() const { return {}; }
  virtual std::chrono::nanoseconds hold() const { return {}; }
  // The longest the clock may sleep while a run sounds: a device wants its buffer topped up.
  virtual std::optional<std::chrono::nanoseconds> longest_sleep() const { return std::nullopt; }
  // The clock's top-up: the samples up to its lead, made at once. A sink whose device thread
  // asks for its samples itself calls it, on that thread, without any lock of the sink's.
  // Set before the first run, and to nothing before the clock goes away.
  virtual void set_producer(const std::function<void()>& /*produce*/) {}
  // A run begins at `at`; its samples follow, counted from 0.
  virtual void begin_run(Clock::time_point at) = 0;
  // Which sample of the run is heard at which moment, as the device last said: none where
  // the samples are heard as they are given (a file) or the device has not said yet.
  struct Heard {
    std::int64_t sample = 0;
    Clock::time_point at{};
  };
  virtual std::optional<Heard> heard() const { return std::nullopt; }
  // The run's next samples. False once the sink has stopped working (the device went away, a
  // write failed, the device was given up): the clock goes on into nothing.
  virtual bool write(std::span<const std::int16_t> samples) = 0;
  // The run stopped by the flow, its sound cut off where it stands.
  virtual void cut_off() {}
  // No thread to play on: the clock runs on the flow's waits and plays into nothing.
  virtual void no_thread(const std::system_error&) {}
  virtual std::string note_for_the_end() const { return {}; }
};

// A sound device as its library offers it. Any call but may_open may take as long as the
// device likes (a plug-in that waits, a sound server that does not answer, a FIFO nobody
// reads), so only the device's own thread makes them, one at a time.
class Device {
 public:
  virtual ~Device() = default;
  // As Sink::may_open: a quick look on the flow's thread.
  virtual bool may_open() { return true; }
  // False when there is no device.
  virtual bool open() = 0;
  // False once the device has stopped taking samples.
  virtual bool write(std::span<const std::int16_t> samples) = 0;
  // The samples written that the device has not played yet; none when it can't say.
  virtual std::optional<std::int64_t> delay() { return std::nullopt; }
  // Drops what the device holds and has not played yet.
  virtual void cut_off() = 0;
  virtual void close() = 0;
  // As the Sink's, while the device works.
  virtual std::chrono::nanoseconds lead() const = 0;
  virtual std::chrono::nanoseconds hold() const = 0;
  virtual std::chrono::nanoseconds top_up() const = 0;
};

// How long the device's thread may be in one call before the run goes on without it, on the
// clock's time; and how long giving the device back may wait for the thread, in real time.
struct DeviceLimits {
  std::chrono::nanoseconds open = std::chrono::milliseconds(500);
  std::chrono::nanoseconds write = std::chrono::milliseconds(100);
  std::chrono::nanoseconds give_back = std::chrono::milliseconds(50);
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

// The one step clock: steps of `step_period` on the monotonic clock, played into `sink` (none:
// nothing) on a thread of its own that sleeps between the steps that need a call. Where no
// thread can be had the flow's waits run the steps (Speaker::run_due_steps), on the same
// times, into nothing. A sink's samples need the true step period.
std::unique_ptr<platform::Speaker> make_step_clock(std::unique_ptr<Sink> sink,
                                                   StepPeriod step_period = kStepPeriod,
                                                   ClockServices services = {});
// A clock without sound.
inline std::unique_ptr<platform::Speaker> make_silent_speaker(StepPeriod step_period = kStepPeriod,
                                                              ClockServices services = {}) {
  return make_step_clock(nullptr, step_period, std::move(services));
}
// The speaker's output into a WAV file at real time.
std::unique_ptr<Sink> make_wav_sink(const std::string& path);
std::unique_ptr<platform::Speaker> make_wav_speaker(const std::string& path,
                                                    ClockServices services = {});
// `device` on a thread of its own, started at the first open. The clock hands it its samples
// and never waits for it: a device that is still opening plays nothing and leaves the steps at
// real time; one whose thread stays in a call longer than `limits` allow is given up for the
// rest of the process, its thread left where it is (it ends with the process), and the clock
// goes on into nothing.
std::unique_ptr<Sink> make_threaded_sink(
    std::unique_ptr<Device> device, DeviceLimits limits = {},
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now,
    std::function<std::thread(std::function<void()>)> start_thread = start_quiet_thread);
// The audio device; nothing when there is none or it goes away.
std::unique_ptr<Sink> make_device_sink();

}  // namespace gd::audio
