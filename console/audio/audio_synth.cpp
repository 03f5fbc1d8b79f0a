#include <cmath>
#include <numbers>

#include "console/audio/audio_internal.h"

namespace gd::audio {
namespace {

constexpr std::int64_t kSamplesPerStepTimesTicks = std::int64_t{kSampleRate} * kStepTicks;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The Fourier series of a square wave of amplitude 1: 4/pi * sum over odd h of sin(h x) / h.
constexpr double kSquareSeries = 4.0 / std::numbers::pi;

// The 8253 counts a divisor of 0 as 65,536.
double pitch_hz(std::uint16_t divisor) {
  return kTimerInputTicks / (divisor == 0 ? 65536.0 : static_cast<double>(divisor));
}

// Odd harmonics h = 1, 3, 5, ... with h * pitch below the limit of hearing.
int audible_harmonics(double pitch) {
  const double highest = SquareSynth::kHearingLimitHz / pitch;  // harmonics below this
  if (highest <= 1.0) return 0;
  return static_cast<int>(std::ceil((highest - 1.0) / 2.0));
}

}  // namespace

std::int64_t sample_of_step(std::int64_t step) {
  return step * kSamplesPerStepTimesTicks / kTimerInputTicks;
}

int StepSampleClock::next_step_samples() {
  carried += kSamplesPerStepTimesTicks;
  const auto samples = carried / kTimerInputTicks;
  carried %= kTimerInputTicks;
  return static_cast<int>(samples);
}

// Each pitch begins its period at its first sample, so a tone's start can be read from the
// output to the sample.
void SquareSynth::set_divisor(std::uint16_t divisor) {
  const double pitch = pitch_hz(divisor);
  phase = 0.0;
  phase_step = kTwoPi * pitch / kSampleRate;
  harmonic_count = audible_harmonics(pitch);
}

void SquareSynth::silence() {
  harmonic_count = 0;
  phase = 0.0;
}

// sin(h x) for the odd h by the recurrence sin((h+2)x) = 2 cos(2x) sin(hx) - sin((h-2)x):
// two products a harmonic instead of a sine.
float SquareSynth::next_sample() {
  double sum = 0.0;
  if (harmonic_count > 0) {
    const double twice_cos = 2.0 * std::cos(2.0 * phase);
    double previous = -std::sin(phase);  // sin(-x)
    double current = -previous;          // sin(x)
    for (int k = 0; k < harmonic_count; ++k) {
      sum += current / (2 * k + 1);
      const double next = twice_cos * current - previous;
      previous = current;
      current = next;
    }
  }
  phase += phase_step;
  if (phase >= kTwoPi) phase -= kTwoPi;
  return static_cast<float>(kLevel * kSquareSeries * sum);
}

}  // namespace gd::audio
