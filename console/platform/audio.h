// The PC speaker and the tone player's step clock.
#pragma once

#include <cstdint>
#include <memory>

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
  // Begins taking the audio device in the background, so that the first start does not wait
  // for it; a start that comes before the device is ready runs on a silent clock with the
  // same timing.
  virtual void open_ahead() {}
};

// The speaker of this process: the file named by GAMEDAYS_AUDIO_FILE, else the audio device,
// else a silent clock with the same timing.
std::unique_ptr<Speaker> make_speaker(const Environment& environment);

}  // namespace gd::platform
