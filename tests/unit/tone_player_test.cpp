#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "console/audio/audio_internal.h"
#include "console/errors/errors.h"
#include "console/sound/sound.h"
#include "tests/support/fake_speaker.h"

namespace gd::sound {
namespace {

constexpr std::int16_t kWrongEntryFrequencies[] = {75, 200, 75, 200};

using test::FakeSpeaker;
using test::FakeWaker;

// The flow's wait advances the virtual clock by one step, so a waiting request is
// deterministic on one thread.
class TonePlayerTest : public ::testing::Test {
 protected:
  FakeSpeaker speaker;
  FakeWaker waker;
  TonePlayer player{speaker, waker, [this] { speaker.step(); }};
  int checks = 0;
  std::function<void()> check = [this] { ++checks; };

  // The step at which the request returned.
  int request(std::int16_t frequency, float duration) {
    player.sound_tone(frequency, duration, check);
    return speaker.steps();
  }
  // The error the request raised, and the step at which it raised it.
  struct Raised {
    ErrorCode code;
    int step;
  };
  std::optional<Raised> raised_by(std::int16_t frequency, float duration) {
    try {
      player.sound_tone(frequency, duration, check);
    } catch (const Ending& ending) {
      EXPECT_EQ(ending.kind, Ending::Kind::error);
      return Raised{ending.code, speaker.steps()};
    }
    return std::nullopt;
  }
  void run_until_stopped() {
    for (int guard = 0; guard < 200000 && player.running(); ++guard) speaker.step();
    ASSERT_FALSE(player.running());
  }
};

TEST_F(TonePlayerTest, WrongEntryTonesFollowEachOtherAtTheirSteps) {
  std::vector<int> returned;
  std::vector<int> checks_made;
  for (std::int16_t frequency : kWrongEntryFrequencies) {
    checks = 0;
    returned.push_back(request(frequency, 3.0f));
    checks_made.push_back(checks);
  }
  EXPECT_EQ(returned, (std::vector<int>{0, 0, 99, 198}));
  // One check before the wait and one after every round of it.
  EXPECT_EQ(checks_made, (std::vector<int>{1, 1, 100, 100}));
  EXPECT_EQ(player.waiting_tones(), 2);
  EXPECT_EQ(player.steps_left(), 1);

  run_until_stopped();
  EXPECT_EQ(speaker.divisors, (std::vector<FakeSpeaker::Divisor>{
                                  {1, 15909}, {100, 5965}, {199, 15909}, {298, 5965}}));
  EXPECT_EQ(speaker.stop_steps, std::vector<int>{397});
  EXPECT_EQ(speaker.starts, 1);
  EXPECT_EQ(player.steps_left(), 0);
  EXPECT_EQ(player.waiting_tones(), 0);
}

// A speaker whose sound is heard later than its steps run (a device's buffer): a request
// that queues behind a waiting tone goes on when the step that let it is heard, and the bell's
// wait ends when the stop is heard; the tones keep their steps. A tone wanted at the next
// step (nothing waits and the sounding one ends) is asked for at once, so it follows without
// a gap.
TEST_F(TonePlayerTest, TheFlowGoesOnWhenTheStepIsHeardUnlessTheToneIsWantedNext) {
  constexpr int kLag = 20;
  speaker.heard_lag = kLag;
  std::vector<int> returned;
  for (std::int16_t frequency : kWrongEntryFrequencies)
    returned.push_back(request(frequency, 3.0f));
  EXPECT_EQ(returned, (std::vector<int>{0, 0, 99 + kLag, 198 + kLag}));
  player.wait_while_running();
  EXPECT_EQ(speaker.steps(), 397 + kLag);
  EXPECT_EQ(speaker.divisors, (std::vector<FakeSpeaker::Divisor>{
                                  {1, 15909}, {100, 5965}, {199, 15909}, {298, 5965}}));

  const int start = speaker.steps();
  request(175, 2.0f);
  speaker.step();  // the tone sounds, none waits
  EXPECT_EQ(request(200, 2.0f) - start, 66);
  run_until_stopped();
  EXPECT_EQ(speaker.divisors.back(), (FakeSpeaker::Divisor{start + 67, 5965}));
}

TEST_F(TonePlayerTest, WakesOnlyWhenAWaitCouldGoOn) {
  for (std::int16_t frequency : kWrongEntryFrequencies) request(frequency, 3.0f);
  run_until_stopped();
  // Per tone: its last step and its take from the queue; one more for the stop. Not 397.
  EXPECT_EQ(waker.wakes, 4 * 2 + 1);
}

// A flow that sleeps until woken, as the terminal wait does: a missing wake-up would leave it
// waiting past the step at which it may go on.
TEST(TonePlayerWakeTest, ARequestWaitingForWakeUpsReturnsAtTheSameSteps) {
  FakeSpeaker speaker;
  FakeWaker waker;
  auto block = [&] {
    const int before = waker.wakes;
    for (int guard = 0; guard < 1000 && waker.wakes == before; ++guard) speaker.step();
  };
  TonePlayer player{speaker, waker, block};
  std::vector<int> returned;
  for (std::int16_t frequency : kWrongEntryFrequencies) {
    player.sound_tone(frequency, 3.0f, [] {});
    returned.push_back(speaker.steps());
  }
  EXPECT_EQ(returned, (std::vector<int>{0, 0, 99, 198}));
  player.wait_while_running();
  EXPECT_EQ(speaker.steps(), 397);
}

// A device renders several steps at a time ahead of real time, so the flow may wake only
// after the one step at which it could go on has passed: it still goes on, and the tones
// still follow each other without a gap.
TEST(TonePlayerLateFlowTest, AFlowThatLooksOnlyEveryFewStepsLeavesNoGap) {
  struct Case {
    int steps_per_look;
    std::vector<int> returned;
  };
  const Case cases[] = {
      {1, {0, 0, 99, 198}},
      {5, {0, 0, 100, 200}},
      {60, {0, 0, 120, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps_per_look);
    FakeSpeaker speaker;
    FakeWaker waker;
    TonePlayer player{speaker, waker, [&] {
                        for (int i = 0; i < c.steps_per_look; ++i) speaker.step();
                      }};
    std::vector<int> returned;
    for (std::int16_t frequency : kWrongEntryFrequencies) {
      player.sound_tone(frequency, 3.0f, [] {});
      returned.push_back(speaker.steps());
      EXPECT_LE(player.waiting_tones(), 2);
    }
    EXPECT_EQ(returned, c.returned);
    player.wait_while_running();
    EXPECT_EQ(speaker.divisors, (std::vector<FakeSpeaker::Divisor>{
                                    {1, 15909}, {100, 5965}, {199, 15909}, {298, 5965}}));
    EXPECT_EQ(speaker.stop_steps, std::vector<int>{397});
    EXPECT_EQ(speaker.starts, 1);
  }
}

TEST_F(TonePlayerTest, OneToneReturnsAtOnceAndSoundsItsLength) {
  EXPECT_EQ(request(175, 2.0f), 0);
  EXPECT_TRUE(player.running());
  EXPECT_TRUE(speaker.running());
  EXPECT_EQ(player.waiting_tones(), 1);  // taken at the first step, not at once
  EXPECT_TRUE(speaker.divisors.empty());
  player.wait_while_running();
  EXPECT_EQ(speaker.divisors, (std::vector<FakeSpeaker::Divisor>{{1, 6818}}));
  EXPECT_EQ(speaker.stop_steps, std::vector<int>{67});  // 66 step periods of sound
  EXPECT_FALSE(speaker.running());
}

TEST_F(TonePlayerTest, ARequestBehindOneSoundingToneWaitsForItsLastStep) {
  request(175, 2.0f);
  speaker.step();  // the tone sounds, none waits
  EXPECT_EQ(request(75, 1.0f), 66);
  run_until_stopped();
  EXPECT_EQ(speaker.divisors.back(), (FakeSpeaker::Divisor{67, 15909}));
  EXPECT_EQ(speaker.stop_steps, std::vector<int>{100});
}

TEST_F(TonePlayerTest, DurationsGiveTheirLengthsOrErrors) {
  struct Case {
    float duration;
    std::optional<ErrorCode> error;
    int length;  // steps sounded; 0 for none
  };
  // clang-format off
  const Case cases[] = {
      {0.0f, std::nullopt, 0},
      {1e-45f, std::nullopt, 0},  // below 2^-133: stops
      {0.01f, std::nullopt, 0},
      {0.0227f, std::nullopt, 0},
      {0.25f, std::nullopt, 9},  // s = 5.5 rounds to 6
      {0.75f, std::nullopt, 24},  // s = 16.5 rounds to 16
      {1.0f, std::nullopt, 33},
      {3.0f, std::nullopt, 99},
      {1985.88f, std::nullopt, 65533},
      {1985.89f, std::nullopt, 65535},
      {65535.4f, std::nullopt, 65535},
      {-1.0f, error::kIllegalFunctionCall, 0},
      {-0.0f, error::kIllegalFunctionCall, 0},
      {65535.5f, error::kIllegalFunctionCall, 0},
      {1e9f, error::kIllegalFunctionCall, 0},
      {0x1p31f, error::kOverflow, 0},
      {std::numeric_limits<float>::infinity(), error::kOverflow, 0},
      {std::numeric_limits<float>::quiet_NaN(), error::kOverflow, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration);
    FakeSpeaker fresh_speaker;
    TonePlayer fresh{fresh_speaker, waker, [&] { fresh_speaker.step(); }};
    std::optional<ErrorCode> error;
    try {
      fresh.sound_tone(440, c.duration, check);
    } catch (const Ending& ending) {
      error = ending.code;
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(fresh_speaker.steps(), 0);  // none of these waits
    fresh.wait_while_running();
    const int length = fresh_speaker.stop_steps.empty() ? 0 : fresh_speaker.stop_steps[0] - 1;
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(TonePlayerTest, FrequenciesGiveTheirDivisorsOrErrors) {
  struct Case {
    std::int16_t frequency;
    float duration;
    std::optional<ErrorCode> error;
    std::optional<std::uint16_t> divisor;
  };
  const Case cases[] = {
      {37, 1.0f, std::nullopt, 32248},
      {32767, 1.0f, std::nullopt, 36},
      {0, 1.0f, std::nullopt, 18},  // silent, full length
      {36, 1.0f, error::kIllegalFunctionCall, std::nullopt},
      {1, 1.0f, error::kIllegalFunctionCall, std::nullopt},
      {-1, 1.0f, error::kIllegalFunctionCall, std::nullopt},
      {5, 0.0f, std::nullopt, std::nullopt},   // stops; the frequency is not tested
      {5, 0.01f, std::nullopt, std::nullopt},  // too short; not tested either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.duration);
    FakeSpeaker fresh_speaker;
    TonePlayer fresh{fresh_speaker, waker, [&] { fresh_speaker.step(); }};
    std::optional<ErrorCode> error;
    try {
      fresh.sound_tone(c.frequency, c.duration, check);
    } catch (const Ending& ending) {
      error = ending.code;
    }
    EXPECT_EQ(error, c.error);
    fresh.wait_while_running();
    std::optional<std::uint16_t> divisor;
    if (!fresh_speaker.divisors.empty()) divisor = fresh_speaker.divisors[0].divisor;
    EXPECT_EQ(divisor, c.divisor);
    if (c.divisor) {
      EXPECT_EQ(fresh_speaker.stop_steps, std::vector<int>{34});
    }
  }
}

TEST_F(TonePlayerTest, ABadFrequencyIsRaisedOnlyAfterTheWait) {
  request(175, 2.0f);
  speaker.step();
  const auto raised = raised_by(36, 1.0f);
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, error::kIllegalFunctionCall);
  EXPECT_EQ(raised->step, 66);
  EXPECT_EQ(player.waiting_tones(), 0);
  run_until_stopped();
  EXPECT_EQ(speaker.divisors.size(), 1u);
}

TEST_F(TonePlayerTest, ABadDurationIsRaisedBeforeTheWait) {
  request(175, 2.0f);
  request(175, 2.0f);
  checks = 0;
  const auto raised = raised_by(440, 65535.5f);
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->step, 0);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(player.waiting_tones(), 2);
}

TEST_F(TonePlayerTest, AnEndingDuringTheWaitQueuesNothing) {
  request(75, 3.0f);
  request(200, 3.0f);
  int rounds = 0;
  auto break_at_tenth = [&] {
    if (++rounds == 10) break_ending();
  };
  EXPECT_THROW(player.sound_tone(75, 3.0f, break_at_tenth), Ending);
  EXPECT_EQ(speaker.steps(), 9);
  EXPECT_EQ(player.waiting_tones(), 1);
  run_until_stopped();
  EXPECT_EQ(speaker.divisors.size(), 2u);
}

TEST_F(TonePlayerTest, StopCutsOffTheToneAndDropsTheWaitingOnes) {
  request(75, 3.0f);
  request(200, 3.0f);
  for (int i = 0; i < 10; ++i) speaker.step();
  player.stop_tones();
  EXPECT_FALSE(player.running());
  EXPECT_FALSE(speaker.running());
  EXPECT_EQ(player.waiting_tones(), 0);
  EXPECT_EQ(player.steps_left(), 0);
  EXPECT_EQ(speaker.stop_steps, std::vector<int>{10});
  for (int i = 0; i < 200; ++i) speaker.step();
  EXPECT_EQ(speaker.divisors.size(), 1u);

  // Stopped, the next request neither waits nor finds an old tone.
  EXPECT_EQ(request(175, 2.0f), 210);
  EXPECT_EQ(speaker.starts, 2);
  player.wait_while_running();
  EXPECT_EQ(speaker.divisors.back(), (FakeSpeaker::Divisor{211, 6818}));
  EXPECT_EQ(speaker.stop_steps.back(), 277);
}

TEST_F(TonePlayerTest, DurationZeroStopsLikeStopTones) {
  request(75, 3.0f);
  request(200, 3.0f);
  speaker.step();
  EXPECT_EQ(request(5, 0.0f), 1);
  EXPECT_FALSE(player.running());
  EXPECT_EQ(player.waiting_tones(), 0);
  EXPECT_EQ(speaker.stop_steps, std::vector<int>{1});
  player.stop_tones();  // also when stopped
  EXPECT_FALSE(speaker.running());
}

// A real clock thread running steps as fast as it can, for ThreadSanitizer: the flow waits
// on a condition variable woken by the handler. Lengths are counted in steps on the clock's
// thread, so they do not depend on timing; only whether a request comes before the player
// has run dry does (then the next tone starts a new run after a gap). The clock lets the
// quiet steps pass uncalled: they are counted from what each call says passed.
class CountingSpeaker final : public platform::Speaker, platform::StepHandler {
 public:
  static constexpr std::uint16_t kStopped = 0;

  explicit CountingSpeaker(platform::Speaker& inner_) : inner(inner_) {}
  void start(platform::StepHandler& handler) override {
    player = &handler;
    inner.start(*this);
  }
  void stop() override { inner.stop(); }
  void close() override { inner.close(); }
  platform::StepOutcome on_step(std::uint32_t passed) override {
    steps += static_cast<int>(passed);
    ++calls;
    const platform::StepOutcome outcome = player->on_step(passed);
    if (outcome.sound == platform::StepOutcome::Sound::pitch)
      events.push_back({steps, outcome.divisor});
    if (outcome.sound == platform::StepOutcome::Sound::stop) events.push_back({steps, kStopped});
    return outcome;
  }
  // Written on the clock's thread: read only after the flow has stopped the speaker.
  std::vector<FakeSpeaker::Divisor> events;
  int steps = 0;
  int calls = 0;

 private:
  platform::Speaker& inner;
  platform::StepHandler* player = nullptr;
};

TEST(TonePlayerThreadTest, TonesOnAClockThreadKeepTheirOrderAndLengths) {
  auto clock = audio::make_silent_speaker(std::chrono::microseconds(20));
  CountingSpeaker speaker(*clock);
  test::BlockingWaker waker;
  TonePlayer player{speaker, waker, [&] { waker.block(); }};
  for (int round = 0; round < 5; ++round) {
    for (std::int16_t frequency : kWrongEntryFrequencies) player.sound_tone(frequency, 3.0f, [] {});
    player.wait_while_running();
  }
  player.sound_tone(75, 3.0f, [] {});
  player.sound_tone(200, 3.0f, [] {});
  player.stop_tones();  // from the flow while the clock runs
  player.stop_tones();
  EXPECT_FALSE(player.running());
  EXPECT_EQ(player.waiting_tones(), 0);

  // Twenty tones in order, each 99 steps to the next tone or to the stop after it.
  ASSERT_GE(speaker.events.size(), 21u);
  std::vector<std::uint16_t> divisors;
  for (std::size_t i = 0; divisors.size() < 20 && i + 1 < speaker.events.size(); ++i) {
    if (speaker.events[i].divisor == CountingSpeaker::kStopped) continue;
    SCOPED_TRACE(i);
    divisors.push_back(speaker.events[i].divisor);
    EXPECT_EQ(speaker.events[i + 1].step - speaker.events[i].step, 99);
  }
  ASSERT_EQ(divisors.size(), 20u);
  for (std::size_t i = 0; i < divisors.size(); ++i) {
    EXPECT_EQ(divisors[i], i % 2 == 0 ? 15909 : 5965) << i;
  }
}

// A system that has no thread to give, and a monotonic clock that the test moves.
struct NoThreads {
  std::chrono::steady_clock::time_point now{};
  int refused = 0;
  audio::ClockServices services() {
    return {
        [this](const std::function<void()>&) -> std::thread {
          ++refused;
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        },
        [this] { return now; }};
  }
};

// Without a thread the flow's waits run the steps: each wait blocks until the next step is
// due (here: moves the clock there) and runs what is due. The wrong-entry requests keep the
// times they have on a clock thread.
TEST(TonePlayerWithoutThreadsTest, TheFlowsWaitsRunTheStepsOnTheirTimes) {
  NoThreads system;
  const audio::StepPeriod period = std::chrono::milliseconds(2);
  auto clock = audio::make_silent_speaker(period, system.services());
  CountingSpeaker speaker(*clock);
  FakeWaker waker;
  TonePlayer player{speaker, waker, [&] {
                      const auto due = clock->next_due_step();
                      if (due) system.now = *due;
                      clock->run_due_steps();
                    }};
  const auto start = system.now;
  std::vector<int> returned_at;
  for (std::int16_t frequency : kWrongEntryFrequencies) {
    player.sound_tone(frequency, 3.0f, [] {});
    returned_at.push_back(speaker.steps);
  }
  EXPECT_EQ(returned_at, (std::vector<int>{0, 0, 99, 198}));
  player.wait_while_running();
  EXPECT_GE(system.refused, 1);
  EXPECT_FALSE(clock->next_due_step().has_value());
  EXPECT_EQ(system.now - start,
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * 397));
  const std::vector<FakeSpeaker::Divisor> expected = {
      {1, 15909}, {100, 5965}, {199, 15909}, {298, 5965}, {397, CountingSpeaker::kStopped}};
  EXPECT_EQ(speaker.events, expected);
  // The clock calls only where something can change: each tone's first step and the two at
  // its end (where a waiting request may go on, and where the next tone or the stop comes).
  EXPECT_EQ(speaker.calls, 9);

  // A clock that is late runs the steps it missed at once, in order, and stops where the
  // tones end; nothing runs after the stop.
  player.sound_tone(175, 2.0f, [] {});
  system.now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * 1000);
  clock->run_due_steps();
  EXPECT_FALSE(player.running());
  EXPECT_EQ(speaker.steps, 397 + 67);
}

}  // namespace
}  // namespace gd::sound
