// The page's speaker under the real tone player, on a page clock the test moves: the steps
// run ahead by the look-ahead when the program waits, up to a step that wakes it, every pitch
// is set for its step's exact time on the audio clock, never in its past, and a run that
// starts while the last is still heard follows it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/sound/sound.h"
#include "web/web_speaker.h"

namespace gd::web {
namespace {

constexpr double kStep = PageSpeaker::kStepSeconds;
constexpr double kPageStart = 100.0;
constexpr double kAudioStart = 7.25;

struct Pitch {
  double at;
  double frequency;
  std::int64_t step;
};

class FakePage final : public PageAudio {
 public:
  double page_time() const override { return now; }
  double audio_time() const override {
    return has_audio ? kAudioStart + (now - kPageStart) + audio_jump : -1.0;
  }
  double lookahead() const override { return ahead; }
  void set_pitch(double at, double frequency, std::int64_t step) override {
    pitches.push_back({at, frequency, step});
    if (at >= 0) {
      EXPECT_GE(at, audio_time()) << "a pitch set in the audio clock's past";
    }
  }

  double now = kPageStart;
  double audio_jump = 0.0;  // how far the audio clock ran ahead of the page's
  double ahead = 0.05;
  bool has_audio = true;
  std::vector<Pitch> pitches;
};

class FlagWaker final : public platform::Waker {
 public:
  void wake() override { woken = true; }
  bool woken = false;
};

class PageTones : public testing::Test {
 protected:
  // What the page's keyboard wait does: the due steps, a sleep until the next ones unless a
  // step woke the program, the due steps again.
  void wait() {
    speaker.run_steps_until_woken(woken);
    if (std::exchange(waker.woken, false)) return;
    const std::optional<double> sleep = speaker.seconds_to_next_steps();
    ASSERT_TRUE(sleep.has_value()) << "the program waits for a speaker that is off";
    page.now += *sleep;
    speaker.run_steps_until_woken(woken);
  }

  void sound(std::int16_t frequency, float duration) {
    tones.sound_tone(frequency, duration, [] {});
  }

  void wait_for_silence() {
    for (int round = 0; tones.running() && round < 100000; ++round) wait();
    ASSERT_FALSE(tones.running());
  }

  FakePage page;
  FlagWaker waker;
  std::function<bool()> woken = [this] { return waker.woken; };
  PageSpeaker speaker{page};
  sound::TonePlayer tones{speaker, waker, [this] { wait(); }};
};

void expect_pitches(const std::vector<Pitch>& found, const std::vector<Pitch>& expected) {
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t k = 0; k < found.size(); ++k) {
    SCOPED_TRACE("pitch " + std::to_string(k + 1));
    EXPECT_DOUBLE_EQ(found[k].at, expected[k].at);
    EXPECT_NEAR(found[k].frequency, expected[k].frequency, 1e-9);
    EXPECT_EQ(found[k].step, expected[k].step);
  }
}

double at_step(std::int64_t step) { return kAudioStart + static_cast<double>(step) * kStep; }

TEST_F(PageTones, TheWrongEntryTonesAreOneRunOnExactStepsWhateverTheLookAhead) {
  const double k75 = platform::Speaker::kTimerInputHz / 15909;
  const double k200 = platform::Speaker::kTimerInputHz / 5965;
  // Shown, hidden (timers a second apart), none at all.
  for (const double ahead : {0.05, 1.5, 0.0}) {
    SCOPED_TRACE("look-ahead " + std::to_string(ahead));
    page.pitches.clear();
    page.ahead = ahead;
    page.now = kPageStart;
    for (const int frequency : {75, 200, 75, 200}) {
      sound(static_cast<std::int16_t>(frequency), 3.0f);
    }
    wait_for_silence();
    const double started = page.pitches.empty() ? 0.0 : page.pitches[0].at - kStep;
    const auto at = [&](std::int64_t step) { return started + static_cast<double>(step) * kStep; };
    expect_pitches(page.pitches, {{at(1), k75, 1},
                                  {at(100), k200, 100},
                                  {at(199), k75, 199},
                                  {at(298), k200, 298},
                                  {at(397), 0.0, 397}});
  }
}

TEST_F(PageTones, TheRunIsTimedFromItsStartOnTheAudioClock) {
  sound(175, 2.0f);
  wait_for_silence();
  expect_pitches(page.pitches, {{at_step(1), platform::Speaker::kTimerInputHz / 6818, 1},
                                {at_step(67), 0.0, 67}});
}

TEST_F(PageTones, BeforeTheFirstKeyTheStepsRunSilently) {
  page.has_audio = false;
  sound(175, 2.0f);
  wait_for_silence();
  expect_pitches(page.pitches,
                 {{-1.0, platform::Speaker::kTimerInputHz / 6818, 1}, {-1.0, 0.0, 67}});
}

TEST_F(PageTones, AStopFromTheProgramSilencesAtOnce) {
  sound(75, 3.0f);
  sound(200, 3.0f);
  wait();
  tones.stop_tones();
  ASSERT_GE(page.pitches.size(), 2u);
  const Pitch last = page.pitches.back();
  EXPECT_EQ(last.at, -1.0);
  EXPECT_EQ(last.frequency, 0.0);
  EXPECT_EQ(last.step, -1);
  EXPECT_FALSE(speaker.seconds_to_next_steps().has_value());
}

TEST_F(PageTones, ATonePastTheStepClockButStillHeardIsFollowedNotOverlapped) {
  const double k175 = platform::Speaker::kTimerInputHz / 6818;
  sound(175, 2.0f);
  wait_for_silence();
  // The step clock is done, the tone still sounds for about a look-ahead.
  ASSERT_LT(page.now, kPageStart + 67 * kStep);
  sound(175, 2.0f);
  wait_for_silence();
  expect_pitches(page.pitches, {{at_step(1), k175, 1},
                                {at_step(67), 0.0, 67},
                                {at_step(67), k175, 1},
                                {at_step(133), 0.0, 67}});
  // Once it has been heard to its end, the next run starts from the present.
  page.now += 1.0;
  const double asked = page.now;
  page.pitches.clear();
  sound(175, 2.0f);
  wait_for_silence();
  ASSERT_FALSE(page.pitches.empty());
  EXPECT_DOUBLE_EQ(page.pitches[0].at, kAudioStart + (asked - kPageStart) + kStep);
}

TEST_F(PageTones, AnAudioClockThatJumpsAheadDelaysTheTonesButKeepsTheirLengths) {
  sound(75, 3.0f);         // starts the run; its first step has not come
  page.audio_jump = 0.01;  // as a context's clock does when it has just started
  for (const std::int16_t frequency : std::initializer_list<std::int16_t>{200, 75, 200}) {
    sound(frequency, 3.0f);
  }
  wait_for_silence();
  ASSERT_EQ(page.pitches.size(), 5u);
  EXPECT_GT(page.pitches[0].at, at_step(1));  // later, and (FakePage) not in the past
  for (std::size_t k = 1; k < page.pitches.size(); ++k) {
    EXPECT_NEAR(page.pitches[k].at - page.pitches[k - 1].at, 99 * kStep, 1e-9) << "tone " << k;
  }
}

TEST_F(PageTones, TheSleepEndsALookAheadBeforeTheNextStep) {
  EXPECT_FALSE(speaker.seconds_to_next_steps().has_value());
  page.ahead = 0.01;
  sound(75, 3.0f);
  // Started, nothing run: the first step is one step away, within the look-ahead.
  EXPECT_EQ(speaker.seconds_to_next_steps(), 0.0);
  speaker.run_steps_until_woken(woken);
  // Step 1 took the tone and woke the program: the burst ends there, with step 2 due.
  ASSERT_EQ(page.pitches.size(), 1u);
  EXPECT_TRUE(waker.woken);
  EXPECT_EQ(speaker.seconds_to_next_steps(), 0.0);
  waker.woken = false;
  speaker.run_steps_until_woken(woken);
  // Steps 2 to 5 lie within 10 ms; step 6 is due 10 ms before its time.
  EXPECT_EQ(page.pitches.size(), 1u);
  EXPECT_NEAR(*speaker.seconds_to_next_steps(), 6 * kStep - 0.01, 1e-12);
}

}  // namespace
}  // namespace gd::web
