// The one step clock. A run's steps fall at start + n step periods of the monotonic clock;
// the clock calls the step handler only at the steps that can change something (the handler
// says how many quiet steps follow), sleeping in between, and plays what the handler's
// answers say into its sink: the audio device, a WAV file or nothing. The sink is opened, and
// a device's loss noticed, on the clock's thread, which lives from the first start to `close`
// and sleeps while the speaker is off. No call of the sink waits on a device (the audio
// device has a thread of its own), so the clock's times, and the flow's waits, are real
// time's whatever a device does. A clock with nowhere to play (no device can exist)
// has no thread: the flow's waits run its steps, on the same times.
//
// A device must be fed ahead of real time: there the calls run `lead` early, so that the
// samples up to them can be made. After a step that lets the flow act (a request waiting for
// its turn), the next call waits `hold` for the flow to append, so that a tone asked for just
// in time follows the sounding one without a gap, as on the PC, where the flow looks at every
// step. Samples are never made past the next call: what sounds there is not decided yet.
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "console/audio/audio_internal.h"

namespace gd::audio {

SignalsBlocked::SignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }

std::thread start_quiet_thread(std::function<void()> body) {
  // A clock's thread allocates next to nothing: it shares the flow's heap rather than get
  // one of its own, which would cost the process more memory than the thread's whole work.
  static const bool one_heap = ::mallopt(M_ARENA_MAX, 1) == 1;
  (void)one_heap;
  const SignalsBlocked blocked;
  return std::thread(std::move(body));
}

namespace {

using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;

constexpr std::size_t kChunkSamples = 1024;

class StepClock final : public platform::Speaker {
 public:
  StepClock(std::unique_ptr<Sink> sink_, StepPeriod step_period_, ClockServices services_)
      : sink(std::move(sink_)), step_period(step_period_), services(std::move(services_)) {
    if (sink) sink->set_producer([this] { top_up(); });
  }
  ~StepClock() override {
    // First: a device thread left behind must not find the clock gone.
    if (sink) sink->set_producer(nullptr);
    close();
  }

  void start(platform::StepHandler& handler) override {
    const std::lock_guard hold_lock(lock);
    run = Run{};
    run.handler = &handler;
    run.origin = services.now();
    run.active = true;
    synth.silence();
    if (sink && !sink_possible) sink_possible = sink->may_open();
    if (sink_possible == false) {
      flow_runs = true;
    } else if (!thread.joinable()) {
      try {
        thread = services.start_thread([this] { play(); });
        flow_runs = false;
      } catch (const std::system_error& failure) {
        flow_runs = true;
        if (sink) sink->no_thread(failure);
      }
    }
    wake.notify_all();
  }

  void stop() override {
    const std::lock_guard hold_lock(lock);
    flow_heard_at.reset();
    if (!run.active) return;
    if (playing()) {
      play_until(std::min(sample_at(services.now()), sample_of_step(run.next_call)));
      sink->cut_off();
    }
    run.active = false;
    wake.notify_all();
  }

  void close() override {
    stop();
    {
      const std::lock_guard hold_lock(lock);
      ending = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    const std::lock_guard hold_lock(lock);
    ending = false;
  }

  // Asked by the device's thread: the steps due and the samples up to the lead.
  void top_up() {
    const std::lock_guard hold_lock(lock);
    if (run.active && playing()) advance(services.now());
  }

  void run_due_steps() override {
    const std::lock_guard hold_lock(lock);
    if (flow_runs) advance(services.now());
  }

  std::optional<Time> next_due_step() const override {
    const std::lock_guard hold_lock(lock);
    if (!flow_runs || !run.active) return std::nullopt;
    return call_time();
  }

  std::optional<Time> heard_at() const override {
    const std::lock_guard hold_lock(lock);
    if (!flow_heard_at || *flow_heard_at <= services.now()) return std::nullopt;
    return flow_heard_at;
  }

  std::string note_for_the_end() const override {
    return sink ? sink->note_for_the_end() : std::string();
  }

 private:
  enum class SinkState { closed, open, failed };

  struct Run {
    platform::StepHandler* handler = nullptr;
    Time origin{};
    bool active = false;
    std::int64_t last_call = 0;  // the step of the last call; 0 at the start
    std::int64_t next_call = 1;
    bool flow_may_act = false;  // the last call let the flow act
    bool pitch_set = false;
    bool sink_begun = false;
    std::int64_t played = 0;  // samples given to the sink
  };

  // The clock's thread: opens the sink, then runs and plays the steps, sleeping in between.
  void play() {
    std::unique_lock hold_lock(lock);
    while (!ending) {
      if (!run.active) {
        wake.wait(hold_lock);
        continue;
      }
      if (sink && sink_state == SinkState::closed) {
        // Outside the lock all the same: the flow starts and stops meanwhile.
        hold_lock.unlock();
        const bool opened = sink->open();
        hold_lock.lock();
        sink_state = opened ? SinkState::open : SinkState::failed;
        sink_working = opened;
        continue;
      }
      const Time now = services.now();
      advance(now);
      if (!run.active) continue;
      Time until = call_time();
      if (const auto longest = playing() ? sink->longest_sleep() : std::nullopt) {
        until = std::min(until, now + std::chrono::duration_cast<Clock::duration>(*longest));
      }
      // As a length, not a moment: the clock's time may be a test's own.
      wake.wait_for(hold_lock, std::max(Clock::duration::zero(), until - now));
    }
    const bool opened = sink_state == SinkState::open;
    sink_state = SinkState::closed;
    hold_lock.unlock();
    if (opened) sink->close();
  }

  bool playing() const { return !flow_runs && sink_state == SinkState::open && sink_working; }

  // Under the lock: the calls due by `now`, then the samples up to where the sound is known.
  void advance(Time now) {
    while (run.active && call_time() <= now) run_call();
    if (run.active && playing()) {
      play_until(std::min(sample_at(now + lead()), sample_of_step(run.next_call)));
    }
  }

  void run_call() {
    const std::int64_t step = run.next_call;
    if (playing()) play_until(sample_of_step(step));
    const platform::StepOutcome outcome =
        run.handler->on_step(static_cast<std::uint32_t>(step - run.last_call));
    run.last_call = step;
    run.next_call = step + 1 + outcome.quiet_steps;
    run.flow_may_act = outcome.flow_may_act;
    if (outcome.flow_may_act || outcome.sound == platform::StepOutcome::Sound::stop) {
      flow_heard_at = heard_time(step);
    }
    switch (outcome.sound) {
      case platform::StepOutcome::Sound::same: break;
      case platform::StepOutcome::Sound::pitch:
        synth.set_divisor(outcome.divisor);
        run.pitch_set = true;
        break;
      case platform::StepOutcome::Sound::stop: run.active = false; break;
    }
  }

  // When the next call runs, on the clock's time.
  Time call_time() const {
    auto at = run.origin + std::chrono::duration_cast<Clock::duration>(
                               step_period * static_cast<double>(run.next_call));
    if (!playing()) return at;
    at -= std::chrono::duration_cast<Clock::duration>(sink->lead());
    if (run.flow_may_act) at += std::chrono::duration_cast<Clock::duration>(sink->hold());
    return at;
  }

  // When step `step` of the run is heard: where the device says what it plays when, from
  // that; else at its time, as a file's samples are. Never later than the step's own time:
  // no screen waits for the audio stack (a sound server's latency, a device that says it
  // holds more than it does), so the flow is at most as late as with a file.
  Time heard_time(std::int64_t step) const {
    const Time on_time = run.origin + std::chrono::duration_cast<Clock::duration>(
                                          step_period * static_cast<double>(step));
    const auto heard = playing() ? sink->heard() : std::nullopt;
    if (!heard) return on_time;
    const std::int64_t samples = sample_of_step(step) - heard->sample;
    const Time at =
        heard->at + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::nanoseconds(samples * 1'000'000'000 / kSampleRate));
    return std::min(at, on_time);
  }

  std::chrono::nanoseconds lead() const {
    return playing() ? sink->lead() : std::chrono::nanoseconds{};
  }

  // The sample of the run that real time reaches at `at`.
  std::int64_t sample_at(Time at) const {
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(at - run.origin).count();
    return std::max<std::int64_t>(0, since) * kSampleRate / 1'000'000'000;
  }

  void play_until(std::int64_t sample) {
    if (!run.sink_begun) {
      sink->begin_run(run.origin);
      run.sink_begun = true;
    }
    while (run.played < sample && sink_working) {
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(sample - run.played, static_cast<std::int64_t>(kChunkSamples)));
      for (std::size_t i = 0; i < count; ++i) {
        const float value = run.pitch_set ? synth.next_sample() : 0.0f;
        chunk[i] = static_cast<std::int16_t>(std::lround(value * 32767.0f));
      }
      sink_working = sink->write(std::span(chunk).first(count));
      run.played += static_cast<std::int64_t>(count);
    }
  }

  const std::unique_ptr<Sink> sink;
  const StepPeriod step_period;
  const ClockServices services;

  mutable std::mutex lock;  // everything below; held around the handler's calls
  std::condition_variable wake;
  Run run;
  SquareSynth synth;
  std::array<std::int16_t, kChunkSamples> chunk{};
  SinkState sink_state = SinkState::closed;
  bool sink_working = false;
  bool flow_runs = false;             // no thread: the flow's waits run the steps
  std::optional<bool> sink_possible;  // looked at once, at the first start
  std::optional<Time> flow_heard_at;  // see heard_at()
  bool ending = false;
  std::thread thread;
};

}  // namespace

std::unique_ptr<platform::Speaker> make_step_clock(std::unique_ptr<Sink> sink,
                                                   StepPeriod step_period, ClockServices services) {
  return std::make_unique<StepClock>(std::move(sink), step_period, std::move(services));
}

}  // namespace gd::audio
