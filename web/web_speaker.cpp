#include "web/web_speaker.h"

#include <algorithm>

namespace gd::web {

// The first step takes the first tone; when the last run is still heard, that step is the
// one at which the last run fell silent, so the new tone follows without a gap.
void PageSpeaker::start(platform::StepHandler& handler) {
  handler_ = &handler;
  page_origin_ = std::max(page_.page_time(), page_end_ - kStepSeconds);
  const double audio_now = page_.audio_time();
  audio_origin_ = audio_now < 0 ? -1.0 : std::max(audio_now, audio_end_ - kStepSeconds);
  steps_run_ = 0;
}

void PageSpeaker::stop() {
  if (handler_ == nullptr) return;
  page_end_ = page_.page_time();
  audio_end_ = page_.audio_time();
  set_pitch(-1, 0.0);
  handler_ = nullptr;
}

// Every step is called: the page's steps cost nothing between the program's waits.
void PageSpeaker::apply(const platform::StepOutcome& outcome) {
  switch (outcome.sound) {
    case platform::StepOutcome::Sound::same: break;
    case platform::StepOutcome::Sound::pitch:
      if (outcome.divisor != 0) set_pitch(steps_run_, kTimerInputHz / outcome.divisor);
      break;
    case platform::StepOutcome::Sound::stop:
      set_pitch(steps_run_, 0.0);
      page_end_ = page_time_of(steps_run_);
      audio_end_ =
          audio_origin_ < 0 ? -1.0 : audio_origin_ + static_cast<double>(steps_run_) * kStepSeconds;
      handler_ = nullptr;
      break;
  }
}

void PageSpeaker::run_steps_until_woken(const std::function<bool()>& woken) {
  if (handler_ == nullptr) return;
  const double horizon = page_.page_time() + page_.lookahead();
  while (handler_ != nullptr && !woken() && page_time_of(steps_run_ + 1) <= horizon) {
    ++steps_run_;
    apply(handler_->on_step(1));
  }
}

std::optional<double> PageSpeaker::seconds_to_next_steps() const {
  if (handler_ == nullptr) return std::nullopt;
  return std::max(0.0, page_time_of(steps_run_ + 1) - page_.lookahead() - page_.page_time());
}

double PageSpeaker::page_time_of(std::int64_t step) const {
  return page_origin_ + static_cast<double>(step) * kStepSeconds;
}

void PageSpeaker::set_pitch(std::int64_t step, double frequency) {
  double at = step < 0 || audio_origin_ < 0
                  ? -1.0
                  : audio_origin_ + static_cast<double>(step) * kStepSeconds;
  if (at >= 0) {
    // A step the page ran too late for its time (a busy page, an audio clock that jumped on
    // starting): the run moves on by the delay, so that no tone sounds shorter than its steps.
    const double audio_now = page_.audio_time();
    if (audio_now > at) {
      audio_origin_ += audio_now - at;
      at = audio_now;
    }
  }
  page_.set_pitch(at, frequency, step);
}

}  // namespace gd::web
