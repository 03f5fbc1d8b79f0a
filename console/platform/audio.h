// The PC speaker and the tone player's step clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gd::platform {

class Environment;

class StepHandler {
 public:
  virtual ~StepHandler() = default;
  virtual void on_step() = 0;
};

// The speaker with the step clock that times its tones. While it runs, the clock calls the
// handler once per step, on the clock's own thread, one call never overlapping the next.
class Speaker {
 public:
  static constexpr double kTimerInputHz = 1193182.0;
  static constexpr double kStepClockHz = kTimerInputHz / 2048.0;

  virtual ~Speaker() = default;
  // Starts the clock and switches the speaker on, silent until a divisor is set. The first
  // step comes one step period after the start.
  virtual void start(StepHandler& handler) = 0;
  // Stops the clock and switches the speaker off. Safe from the handler itself.
  virtual void stop() = 0;
  // The pitch from this step on: a square wave of kTimerInputHz / divisor. Called from the
  // handler.
  virtual void set_divisor(std::uint16_t divisor) = 0;
  // Gives the audio device back (before a child program runs); the next start takes it again.
  virtual void close() = 0;

  // A clock that could not have a thread of its own is run by the flow: every wait runs the
  // steps that are due by then, and blocks no longer than until the next one is due.
  virtual void run_due_steps() {}
  // When that next step is due; none while the clock runs on a thread of its own or is
  // stopped.
  virtual std::optional<std::chrono::steady_clock::time_point> next_due_step() const {
    return std::nullopt;
  }
  // What went wrong with the speaker's output that the user should hear of once the program
  // has ended (a WAV capture that could not be written); empty when nothing did.
  virtual std::string note_for_the_end() const { return {}; }
  // Asks for the audio device to be taken in the background at the program's next idle
  // moment, so that the first start does not wait for it; a start that comes before the
  // device is ready runs on a silent clock with the same timing.
  virtual void open_ahead() {}
  // The program is about to block with nothing to do: the moment for what `open_ahead` asked.
  // A run that never waits (its input redirected from a file, say) never pays for it, neither
  // at start nor at its end, which would wait for an opening still under way.
  virtual void idle() {}
};

// The speaker of this process: the file named by GAMEDAYS_AUDIO_FILE, else the audio device,
// else a silent clock with the same timing.
std::unique_ptr<Speaker> make_speaker(const Environment& environment);

}  // namespace gd::platform
