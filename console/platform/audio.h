// The PC speaker and the tone player's step clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gd::platform {

// What the speaker does from a step on, as the step handler decides it.
struct StepOutcome {
  enum class Sound : std::uint8_t { same, pitch, stop };
  Sound sound = Sound::same;
  std::uint16_t divisor = 0;  // the pitch from this step on, with Sound::pitch
  // The flow may act on this step (a request that waited may go on): a clock that runs its
  // steps ahead of real time gives it until the next step is heard before running that step.
  bool flow_may_act = false;
  // The steps after this one in which nothing can change: the clock may let them pass
  // without a call and count them in the next one.
  std::uint32_t quiet_steps = 0;
};

class StepHandler {
 public:
  virtual ~StepHandler() = default;
  // `steps` steps have passed since the previous call (or the start), this one the last of
  // them: 1, or up to 1 + the quiet steps the previous call allowed. Calls never overlap.
  virtual StepOutcome on_step(std::uint32_t steps) = 0;
};

// The speaker with the step clock that times its tones. While it runs, the clock calls the
// handler at its steps, and the handler's answers are all it does: the handler never calls
// the speaker back.
class Speaker {
 public:
  static constexpr double kTimerInputHz = 1193182.0;
  static constexpr double kStepClockHz = kTimerInputHz / 2048.0;

  virtual ~Speaker() = default;
  // Starts the clock and switches the speaker on, silent until the handler sets a pitch. The
  // first step comes one step period after the start. A run the handler ended may still be
  // winding down: this starts a new one all the same.
  virtual void start(StepHandler& handler) = 0;
  // Stops the clock and switches the speaker off: once it returns, no step runs. Not from
  // the handler, which stops the clock by its answer.
  virtual void stop() = 0;
  // Gives the audio device back (before a child program runs); the next start takes it again.
  virtual void close() = 0;

  // A clock that could not have a thread of its own is run by the flow: every wait runs the
  // steps that are due by then, and blocks no longer than until the next one is due.
  virtual void run_due_steps() {}
  // When the next step that needs a call is due; none while the clock runs on a thread of its
  // own or is stopped.
  virtual std::optional<std::chrono::steady_clock::time_point> next_due_step() const {
    return std::nullopt;
  }
  // When the latest step that let the flow act, or that stopped the tones, is heard, while
  // that is still to come: a clock that runs ahead of what is heard (a sound device's buffer)
  // has the flow wait for it, so that the screen and the bell after a tone come when it has
  // been heard. The clock's wait above ends by then too.
  virtual std::optional<std::chrono::steady_clock::time_point> heard_at() const {
    return std::nullopt;
  }
  // What went wrong with the speaker's output that the user should hear of once the program
  // has ended (a WAV capture that could not be written); empty when nothing did.
  virtual std::string note_for_the_end() const { return {}; }
};

}  // namespace gd::platform
