#include "web/web_speaker.h"

#include <algorithm>

namespace gd::platform {

void PageSpeaker::start(StepHandler& handler) {
  handler_ = &handler;
  page_origin_ = page_.page_time();
  audio_origin_ = page_.audio_time();
  steps_run_ = 0;
}

void PageSpeaker::stop() {
  if (handler_ == nullptr) return;
  set_pitch(in_step_ ? steps_run_ : -1, 0.0);
  handler_ = nullptr;
}

void PageSpeaker::set_divisor(std::uint16_t divisor) {
  if (handler_ != nullptr && divisor != 0) set_pitch(steps_run_, kTimerInputHz / divisor);
}

void PageSpeaker::run_steps_until_woken(const std::function<bool()>& woken) {
  if (handler_ == nullptr) return;
  const double horizon = page_.page_time() + page_.lookahead();
  while (handler_ != nullptr && !woken() && page_time_of(steps_run_ + 1) <= horizon) {
    ++steps_run_;
    in_step_ = true;
    handler_->on_step();
    in_step_ = false;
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
  const double at = step < 0 || audio_origin_ < 0
                        ? -1.0
                        : audio_origin_ + static_cast<double>(step) * kStepSeconds;
  page_.set_pitch(at, frequency, step);
}

}  // namespace gd::platform
