// The speaker of a web page. Its step clock is the page's clock, in steps of 2048 / 1,193,182 s
// from the start; the steps run when the program waits, a little ahead of that clock (more
// while the page is hidden and its timers are slowed), up to the step that wakes the program,
// and each pitch is set on the audio clock at its step's exact time, so the tones keep their
// lengths however late the page runs a step. Since the steps run ahead, the tones are heard
// after the step clock has passed them: a run that starts while the last one is still heard
// follows it at its end, not over it. Before the page may make a sound (the first key) there
// is no audio clock: the steps run all the same, silently.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "console/platform/audio.h"

namespace gd::web {

// What the page offers the speaker; times in seconds.
class PageAudio {
 public:
  virtual ~PageAudio() = default;
  virtual double page_time() const = 0;
  // Negative while the page has no running audio context.
  virtual double audio_time() const = 0;
  // How far ahead of the page's clock the steps may run.
  virtual double lookahead() const = 0;
  // The pitch from audio time `at` on (negative: at once); frequency 0 is silence. `step` is
  // the step of the run that set it, -1 for a stop from outside the steps. A pitch replaces
  // whatever was set for `at` or later.
  virtual void set_pitch(double at, double frequency, std::int64_t step) = 0;
};

class PageSpeaker final : public platform::Speaker {
 public:
  static constexpr double kStepSeconds = 2048.0 / kTimerInputHz;

  explicit PageSpeaker(PageAudio& page) : page_(page) {}

  void start(platform::StepHandler& handler) override;
  // The silence begins at once; a stop the handler answers begins at its step.
  void stop() override;
  void close() override {}

  // Runs the steps that are due, counting the look-ahead, and stops after a step once
  // `woken` holds: the program then acts at that step, as it would on the PC. A burst run on
  // past it could end the run before the program queues the tone that was to follow.
  void run_steps_until_woken(const std::function<bool()>& woken);
  // How long the program may sleep before steps are due; none while the speaker is off.
  std::optional<double> seconds_to_next_steps() const;

 private:
  double page_time_of(std::int64_t step) const;
  void set_pitch(std::int64_t step, double frequency);
  void apply(const platform::StepOutcome& outcome);

  PageAudio& page_;
  platform::StepHandler* handler_ = nullptr;
  double page_origin_ = 0.0;
  double audio_origin_ = -1.0;  // negative: no audio clock when the run began
  // Where the last run ended as heard, on both clocks (audio: negative when unknown).
  double page_end_ = 0.0;
  double audio_end_ = -1.0;
  std::int64_t steps_run_ = 0;
};

}  // namespace gd::web
