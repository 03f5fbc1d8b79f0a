// Plays the four wrong-entry tones through the speaker that make_speaker chooses (set
// GAMEDAYS_AUDIO_FILE=out.wav for a capture) in real time, then waits for the player to stop.
// Read the capture with tests/tools/wav_tones.py: four tones of 99 steps with no gap.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "console/platform/audio.h"
#include "console/platform/platform.h"
#include "console/sound/sound.h"

extern char** environ;

namespace {

class ProcessEnvironment final : public gd::platform::Environment {
 public:
  ProcessEnvironment() {
    for (char** entry = environ; *entry != nullptr; ++entry) all.emplace_back(*entry);
  }
  const std::vector<std::string>& entries() const override { return all; }

 private:
  std::vector<std::string> all;
};

class CvWaker final : public gd::platform::Waker {
 public:
  void wake() override {
    {
      const std::lock_guard hold(lock);
      ++wakes;
    }
    woken.notify_one();
  }
  void block() {
    std::unique_lock hold(lock);
    woken.wait(hold, [&] { return wakes != seen; });
    seen = wakes;
  }

 private:
  std::mutex lock;
  std::condition_variable woken;
  long wakes = 0;
  long seen = 0;
};

}  // namespace

int main() {
  const ProcessEnvironment environment;
  auto speaker = gd::platform::make_speaker(environment);
  CvWaker waker;
  gd::sound::TonePlayer player(*speaker, waker, [&] { waker.block(); });
  for (std::int16_t frequency : {75, 200, 75, 200}) player.sound_tone(frequency, 3.0f, [] {});
  player.wait_while_running();
  speaker->close();
  std::puts("played");
  return 0;
}
