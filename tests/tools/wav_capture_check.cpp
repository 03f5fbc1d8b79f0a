// Measures a speaker capture (GAMEDAYS_AUDIO_FILE): every tone's first sample, length in
// samples and steps, and pitch by zero crossings and by the spectrum.
//
//   wav_capture_check FILE.wav          reads a capture, for example of the program itself
//   wav_capture_check --play FILE.wav   first plays the four wrong-entry tones into FILE.wav
//                                       through the tone player and the WAV speaker, in real
//                                       time, then reads it
//
// With the four wrong-entry tones of a stream that began at sample 0 (the first tone of a
// program's run), it also prints how far each start and length is from the step clock's
// sample positions, and the pitch error; the exit code is 1 when any is off.
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "console/audio/speaker.h"
#include "console/platform/audio.h"
#include "console/platform/platform.h"
#include "console/sound/sound.h"
#include "tests/e2e/wav_reader.h"
#include "tests/support/fake_speaker.h"

namespace {

class FileEnvironment final : public gd::platform::Environment {
 public:
  explicit FileEnvironment(const std::string& path) : all{"GAMEDAYS_AUDIO_FILE=" + path} {}
  const std::vector<std::string>& entries() const override { return all; }

 private:
  std::vector<std::string> all;
};

constexpr std::uint16_t kWrongEntryDivisors[] = {15909, 5965, 15909, 5965};
constexpr int kWrongEntrySteps = 99;

void play_wrong_entry(const std::string& path) {
  const FileEnvironment environment(path);
  auto speaker = gd::audio::make_speaker(environment);
  gd::test::BlockingWaker waker;
  gd::sound::TonePlayer player(*speaker, waker, [&] { waker.block(); });
  for (const int frequency : {75, 200, 75, 200}) {
    player.sound_tone(static_cast<std::int16_t>(frequency), 3.0f, [] {});
  }
  player.wait_while_running();
  speaker->stop();
}

// Against the wrong-entry tones: 0 when every start, length and pitch is as it should be.
int compare_with_wrong_entry(const std::vector<std::int16_t>& samples,
                             const std::vector<gd::e2e::ToneSegment>& tones) {
  if (tones.size() != 4) return 1;
  int faults = 0;
  std::printf("\nagainst the wrong-entry tones (steps 1, 100, 199, 298; stop at 397):\n");
  std::printf("tone start_off length_off crossing_err%% spectral_err%%\n");
  for (std::size_t k = 0; k < tones.size(); ++k) {
    const std::int64_t step = 1 + kWrongEntrySteps * static_cast<std::int64_t>(k);
    const std::int64_t start = gd::e2e::step_sample(step);
    const std::int64_t length = gd::e2e::step_sample(step + kWrongEntrySteps) - start;
    const double expected_hz = 1193182.0 / kWrongEntryDivisors[k];
    const double spectral = gd::e2e::spectral_pitch(samples, tones[k], expected_hz);
    const double crossing_error = 100.0 * (tones[k].pitch_hz - expected_hz) / expected_hz;
    const double spectral_error = 100.0 * (spectral - expected_hz) / expected_hz;
    std::printf("%zu %lld %lld %+.4f %+.4f\n", k + 1,
                static_cast<long long>(tones[k].start - start),
                static_cast<long long>(tones[k].length - length), crossing_error, spectral_error);
    faults += tones[k].start != start || tones[k].length != length ||
              std::abs(crossing_error) > 0.5 || std::abs(spectral_error) > 0.5;
  }
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool play = argc == 3 && std::strcmp(argv[1], "--play") == 0;
  if (argc != 2 && !play) {
    std::fprintf(stderr, "usage: %s [--play] FILE.wav\n", argv[0]);
    return 2;
  }
  const std::string path = argv[argc - 1];
  if (play) play_wrong_entry(path);
  const gd::e2e::WavCapture capture = gd::e2e::read_wav(path);
  if (!capture.problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), capture.problem.c_str());
    return 1;
  }
  const auto tones = gd::e2e::find_tones(capture.samples);
  std::printf("%zu samples; %zu tones\n", capture.samples.size(), tones.size());
  std::printf("start_sample length_samples length_steps crossing_hz\n");
  for (const auto& tone : tones) {
    std::printf("%lld %lld %.3f %.4f\n", static_cast<long long>(tone.start),
                static_cast<long long>(tone.length),
                static_cast<double>(tone.length) * 1193182.0 / (48000.0 * 2048.0), tone.pitch_hz);
  }
  return compare_with_wrong_entry(capture.samples, tones);
}
