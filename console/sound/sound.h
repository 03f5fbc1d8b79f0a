// The tone player: queued tones on the speaker, timed by the step clock.
//
// Two threads meet here. The flow thread calls `sound_tone`, `stop_tones` and the waits; the
// speaker's clock (its own thread, or the flow's waits where it has none) calls `on_step`,
// whose answer says what the speaker does next: the handler never calls the speaker. The
// queue is shared under a short lock (the handler held off while a record is appended and
// counted); the two counts and the running flag are atomics, so the waits read them without
// the lock. Lock order: the clock's own lock (held around `on_step`) before `queue_lock`; the
// flow never calls the speaker while it holds `queue_lock`.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "console/platform/audio.h"
#include "console/platform/platform.h"

namespace gd::sound {

class TonePlayer final : public platform::StepHandler {
 public:
  static constexpr int kQueueCapacity = 38;

  // `block` blocks the flow thread until something may have changed (the waker was called, a
  // key came); it may return early.
  TonePlayer(platform::Speaker& speaker, platform::Waker& waker, std::function<void()> block);
  // Stops the speaker so that its clock never calls a destroyed handler.
  ~TonePlayer() override;
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  // Queues one tone; waits until at most one tone waits and the sounding one has at most one
  // step left, making `check_interrupt_keys` on every round. Raises error 5 on a bad argument,
  // error 6 for a duration of 2^31 or more.
  void sound_tone(std::int16_t frequency, float duration,
                  const std::function<void()>& check_interrupt_keys);
  // Cuts off the sounding tone, drops the waiting ones and stops the player. Flow thread only.
  void stop_tones();

  bool running() const;
  // For the bell: blocks (through `block`) until the player has stopped; no interruption check.
  void wait_while_running();

  int waiting_tones() const;
  // As of the last step the clock ran a call for: the quiet steps between pass uncounted,
  // and no wait looks at the count in them.
  int steps_left() const;

  // The steps of the step clock up to this one; called on the clock's thread.
  platform::StepOutcome on_step(std::uint32_t steps) override;

 private:
  struct ToneRecord {
    std::uint16_t length = 0;
    std::uint16_t divisor = 0;
  };

  void wait_for_turn(const std::function<void()>& check_interrupt_keys);
  // Called by the handler, under queue_lock, at the end of a step; wakes the flow when the
  // turn opened.
  bool open_turn_if_due();
  void wait_for_room();
  // True when the player was stopped, so the caller must start the speaker.
  bool append_tone(ToneRecord record);
  // Under queue_lock: the next tone's pitch, counted down from this step on.
  platform::StepOutcome take_next_tone();
  void clear_locked();

  platform::Speaker& speaker;
  platform::Waker& waker;
  std::function<void()> block;

  mutable std::mutex queue_lock;
  std::array<ToneRecord, kQueueCapacity> queue{};  // a ring; fixed, nothing allocated per tone
  int queue_head = 0;                              // guarded by queue_lock

  std::atomic<std::uint16_t> waiting_count{0};
  std::atomic<std::uint16_t> steps_count{0};
  std::atomic<bool> is_running{false};
  // Steps at whose end a waiting request could go on (see open_turn_if_due).
  std::atomic<std::uint32_t> turns_opened{0};
};

}  // namespace gd::sound
