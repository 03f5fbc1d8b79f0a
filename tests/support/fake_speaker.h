// A speaker on a virtual step clock: the test advances the clock with `step()`, which calls
// the handler once, synchronously, while the speaker is started. It records what the tone
// player's answers and calls asked of it, with the step at which they asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "console/platform/audio.h"
#include "console/platform/platform.h"

namespace gd::test {

class FakeSpeaker final : public platform::Speaker {
 public:
  struct Divisor {
    int step = 0;
    std::uint16_t divisor = 0;
    friend bool operator==(const Divisor&, const Divisor&) = default;
  };

  void start(platform::StepHandler& handler) override {
    current_handler = &handler;
    started = true;
    ++starts;
  }
  void stop() override {
    if (started) stop_steps.push_back(step_count);
    started = false;
  }
  void close() override { ++closes; }

  // One step of virtual time. The first step after a start is step 1 of that run when the
  // test counts from the start. Every step is called, quiet or not.
  void step() {
    ++step_count;
    if (!started) return;
    const platform::StepOutcome outcome = current_handler->on_step(1);
    if (outcome.flow_may_act || outcome.sound == platform::StepOutcome::Sound::stop) {
      heard_step = step_count + heard_lag;
    }
    if (outcome.sound == platform::StepOutcome::Sound::pitch) {
      divisors.push_back({step_count, outcome.divisor});
    } else if (outcome.sound == platform::StepOutcome::Sound::stop) {
      stop();
    }
  }
  // A step that let the flow act, or stopped the tones, is heard `heard_lag` steps later.
  std::optional<std::chrono::steady_clock::time_point> heard_at() const override {
    if (step_count >= heard_step) return std::nullopt;
    return std::chrono::steady_clock::time_point{} + (heard_step - step_count) * kStepTime;
  }
  bool running() const { return started; }
  int steps() const { return step_count; }
  int heard_lag = 0;

  std::vector<Divisor> divisors;
  std::vector<int> stop_steps;  // the steps at which a running speaker was stopped
  int starts = 0;
  int closes = 0;

 private:
  static constexpr std::chrono::microseconds kStepTime{1716};

  platform::StepHandler* current_handler = nullptr;
  bool started = false;
  int step_count = 0;
  int heard_step = 0;
};

// A waker for a speaker on a real clock thread: `block` returns once a wake came since the
// last return.
class BlockingWaker final : public platform::Waker {
 public:
  void wake() override {
    {
      const std::lock_guard hold(lock);
      ++wakes;
    }
    woken.notify_one();
  }
  void block() {
    std::unique_lock hold(lock);
    woken.wait(hold, [&] { return wakes != seen; });
    seen = wakes;
  }

 private:
  std::mutex lock;
  std::condition_variable woken;
  long wakes = 0;
  long seen = 0;
};

class FakeWaker final : public platform::Waker {
 public:
  void wake() override { ++wakes; }
  int wakes = 0;
};

}  // namespace gd::test
