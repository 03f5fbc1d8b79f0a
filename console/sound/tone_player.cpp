#include <algorithm>
#include <cmath>
#include <utility>

#include "console/errors/errors.h"
#include "console/sound/sound.h"

namespace gd::sound {
namespace {

// Below this a positive duration counts as 0 and stops the player.
constexpr float kSmallestDuration = 0x1p-133f;
// From here on the duration can't be rounded to a 32-bit whole number: the request ends as a
// floating-point fault does, with "Overflow". NaN ends there too, rather than reaching an
// undefined conversion.
constexpr float kUnroundableDuration = 0x1p31f;
constexpr float kLongestDuration = 65536.0f;  // rounded durations from here on are refused
constexpr double kSPerUnit = 22.0;  // s = 22 x duration; a tone lasts s + s div 2 steps, 33 a unit
constexpr int kLongestTone = 65535;
constexpr int kDivisorDividend = 1193180;
constexpr std::uint16_t kSilentDivisor = 18;  // 1,193,180 / 65,535: above hearing
constexpr int kLowestFrequency = 37;

void check_duration(float duration) {
  if (std::signbit(duration)) raise_error(error::kIllegalFunctionCall);
}

void check_rounded_duration(float duration) {
  if (!(duration < kUnroundableDuration)) raise_error(error::kOverflow);
  if (std::nearbyint(duration) >= kLongestDuration) raise_error(error::kIllegalFunctionCall);
}

// s of the request: the product is exact in double, so the tie to even is the true one.
int half_steps_of(float duration) {
  const double s = std::nearbyint(kSPerUnit * static_cast<double>(duration));
  return static_cast<int>(std::min(s, static_cast<double>(kLongestTone)));
}

std::uint16_t pitch_divisor_of(std::int16_t frequency) {
  if (frequency == 0) return kSilentDivisor;
  if (frequency < kLowestFrequency) raise_error(error::kIllegalFunctionCall);
  return static_cast<std::uint16_t>(kDivisorDividend / frequency);
}

std::uint16_t tone_length_of(int s) {
  return static_cast<std::uint16_t>(std::min(s + s / 2, kLongestTone));
}

}  // namespace

TonePlayer::TonePlayer(platform::Speaker& speaker_, platform::Waker& waker_,
                       std::function<void()> block_)
    : speaker(speaker_), waker(waker_), block(std::move(block_)) {}

TonePlayer::~TonePlayer() { speaker.stop(); }

void TonePlayer::sound_tone(std::int16_t frequency, float duration,
                            const std::function<void()>& check_interrupt_keys) {
  check_duration(duration);
  if (duration == 0.0f || duration < kSmallestDuration) {
    stop_tones();
    return;
  }
  check_rounded_duration(duration);
  const int s = half_steps_of(duration);
  if (s == 0) return;
  wait_for_turn(check_interrupt_keys);
  const ToneRecord record{tone_length_of(s), pitch_divisor_of(frequency)};
  wait_for_room();
  // Starting outside the lock: a speaker's start may wait for its clock thread, which may be
  // waiting for the lock.
  if (append_tone(record)) speaker.start(*this);
}

void TonePlayer::stop_tones() {
  // The speaker first: once it has stopped no step can come between the clearing below.
  speaker.stop();
  {
    const std::lock_guard hold_off(queue_lock);
    clear_locked();
  }
  waker.wake();
}

bool TonePlayer::running() const { return is_running.load(); }

void TonePlayer::wait_while_running() {
  while (running() || speaker.heard_at()) block();
}

int TonePlayer::waiting_tones() const { return waiting_count.load(); }

int TonePlayer::steps_left() const { return steps_count.load(); }

namespace {

// The steps after one that leaves `left` to run in which nothing can change: up to the one
// that leaves 1, where a waiting request may go on.
std::uint32_t quiet_steps_with(std::uint16_t left) { return left >= 2 ? left - 2u : 0u; }

}  // namespace

platform::StepOutcome TonePlayer::on_step(std::uint32_t steps) {
  const std::lock_guard hold_off(queue_lock);
  std::uint16_t left = steps_count.load();
  if (left > 0) {
    left = static_cast<std::uint16_t>(left - std::min<std::uint32_t>(left, steps));
    steps_count.store(left);
    if (left > 0) {
      // Only the last step of a tone can let a waiting request go on.
      return {.flow_may_act = left == 1 && open_turn_if_due(),
              .quiet_steps = quiet_steps_with(left)};
    }
  }
  platform::StepOutcome outcome;
  if (waiting_count.load() == 0) {
    // Under the lock, so a request appending now either is taken here or finds the player
    // stopped and starts it again.
    clear_locked();
    outcome.sound = platform::StepOutcome::Sound::stop;
  } else {
    outcome = take_next_tone();
  }
  outcome.flow_may_act = open_turn_if_due();
  if (!outcome.flow_may_act) waker.wake();  // the bell and the wait for room look too
  return outcome;
}

// The speaker's clock runs its steps in bursts (a device buffer, a stretch of the file) ahead
// of real time, so the one step at which a waiting request may go on can be over before the
// flow has woken to look. On the PC the flow looks at every step; here the handler counts the
// steps at which that look would have let it go on, and the flow goes on when it missed one.
// The queue only shrinks until the flow appends, so going on late keeps it at two records.
bool TonePlayer::open_turn_if_due() {
  if (waiting_count.load() > 1 || steps_count.load() > 1) return false;
  turns_opened.fetch_add(1);
  waker.wake();
  return true;
}

void TonePlayer::wait_for_turn(const std::function<void()>& check_interrupt_keys) {
  check_interrupt_keys();
  const std::uint32_t turns_seen = turns_opened.load();
  while ((waiting_tones() >= 2 || steps_left() >= 2) && turns_opened.load() == turns_seen) {
    block();
    check_interrupt_keys();
  }
  // Where the speaker runs ahead of what is heard, the flow goes on when the step that let it
  // is heard, unless the tone it asks for is wanted at the next step (nothing waits and the
  // sounding tone ends): then at once, so that it follows without a gap.
  while (running() && (waiting_tones() > 0 || steps_left() > 1) && speaker.heard_at()) {
    block();
    check_interrupt_keys();
  }
}

void TonePlayer::wait_for_room() {
  while (waiting_tones() >= kQueueCapacity) block();
}

bool TonePlayer::append_tone(ToneRecord record) {
  const std::lock_guard hold_off(queue_lock);
  const int count = waiting_count.load();
  queue[static_cast<std::size_t>((queue_head + count) % kQueueCapacity)] = record;
  waiting_count.store(static_cast<std::uint16_t>(count + 1));
  return !is_running.exchange(true);
}

platform::StepOutcome TonePlayer::take_next_tone() {
  const ToneRecord record = queue[static_cast<std::size_t>(queue_head)];
  queue_head = (queue_head + 1) % kQueueCapacity;
  waiting_count.store(static_cast<std::uint16_t>(waiting_count.load() - 1));
  steps_count.store(record.length);
  return {.sound = platform::StepOutcome::Sound::pitch,
          .divisor = record.divisor,
          .quiet_steps = quiet_steps_with(record.length)};
}

void TonePlayer::clear_locked() {
  queue_head = 0;
  waiting_count.store(0);
  steps_count.store(0);
  is_running.store(false);
}

}  // namespace gd::sound
