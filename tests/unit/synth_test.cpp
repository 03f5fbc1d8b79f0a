#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "console/platform/audio_internal.h"

namespace gd::platform {
namespace {

TEST(StepSampleClockTest, StepsFallOnTheirExactSamples) {
  struct Case {
    std::int64_t steps;
    std::int64_t samples;  // floor(steps * 48000 * 2048 / 1193182)
  };
  const Case cases[] = {
      {1, 82},
      {2, 164},
      {99, 8156},  // one wrong-entry tone
      {396, 32625},
      {596591, 49152000},  // 1024 s exactly: nothing lost to rounding
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    StepSampleClock clock;
    std::int64_t total = 0;
    for (std::int64_t i = 0; i < c.steps; ++i) {
      const int samples = clock.next_step_samples();
      ASSERT_TRUE(samples == 82 || samples == 83) << samples;
      total += samples;
    }
    EXPECT_EQ(total, c.samples);
  }
}

std::vector<float> synthesize(std::uint16_t divisor, int count) {
  SquareSynth synth;
  synth.set_divisor(divisor);
  std::vector<float> samples(static_cast<std::size_t>(count));
  for (float& sample : samples) sample = synth.next_sample();
  return samples;
}

int rising_crossings(const std::vector<float>& samples) {
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
  return crossings;
}

// The magnitude of one frequency in the samples, relative to a full-scale sine.
double magnitude_at(const std::vector<float>& samples, double hz) {
  double re = 0.0;
  double im = 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double angle = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate;
    re += samples[i] * std::cos(angle);
    im += samples[i] * std::sin(angle);
  }
  return 2.0 * std::hypot(re, im) / static_cast<double>(samples.size());
}

TEST(SquareSynthTest, PitchIsTheTimerInputOverTheDivisor) {
  struct Case {
    std::uint16_t divisor;
    int periods_in_a_second;  // 1,193,182 / divisor, whole
  };
  const Case cases[] = {{15909, 75}, {5965, 200}, {6818, 175}, {32248, 37}, {2712, 439}, {298, 4003}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    const int crossings = rising_crossings(synthesize(c.divisor, kSampleRate));
    EXPECT_NEAR(crossings, c.periods_in_a_second, 1);
  }
}

TEST(SquareSynthTest, IsASquareWaveStartingItsPeriodAtTheFirstSample) {
  const auto samples = synthesize(15909, 640);  // 75 Hz: 640 samples a period
  EXPECT_EQ(samples[0], 0.0f);
  for (int i = 20; i < 300; ++i) EXPECT_NEAR(samples[static_cast<std::size_t>(i)], SquareSynth::kLevel, 0.03) << i;
  for (int i = 340; i < 620; ++i) EXPECT_NEAR(samples[static_cast<std::size_t>(i)], -SquareSynth::kLevel, 0.03) << i;
}

TEST(SquareSynthTest, NothingAliases) {
  // 4003.97 Hz: a naive square's 7th harmonic, 28,028 Hz, would fold back to 19,972 Hz.
  const auto samples = synthesize(298, kSampleRate);
  const double fundamental = magnitude_at(samples, 1193182.0 / 298);
  EXPECT_NEAR(fundamental, SquareSynth::kLevel * 4.0 / std::numbers::pi, 0.01);
  EXPECT_LT(magnitude_at(samples, 48000.0 - 7 * 1193182.0 / 298), fundamental * 1e-3);
}

TEST(SquareSynthTest, PitchesAboveHearingAreSilent) {
  struct Case {
    std::uint16_t divisor;
    bool audible;
  };
  const Case cases[] = {{18, false}, {36, false}, {59, false}, {60, true}, {15909, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    double energy = 0.0;
    for (float sample : synthesize(c.divisor, 4800)) energy += sample * sample;
    EXPECT_EQ(energy > 1.0, c.audible) << energy;
  }
}

// Plays a scripted tone list on the stream, as the tone player would: a pitch at step 1, the
// next at the step where a tone's count runs out, the stop after the last.
class ScriptedHandler final : public StepHandler {
 public:
  ScriptedHandler(SpeakerStream& stream_, std::vector<std::pair<int, std::uint16_t>> tones_)
      : stream(stream_), tones(std::move(tones_)) {}
  void on_step() override {
    ++step;
    if (step < next_change) return;
    if (next_tone == tones.size()) {
      stream.stop();
      return;
    }
    stream.set_divisor(tones[next_tone].second);
    next_change = step + tones[next_tone].first;
    ++next_tone;
  }

 private:
  SpeakerStream& stream;
  std::vector<std::pair<int, std::uint16_t>> tones;
  std::size_t next_tone = 0;
  int step = 0;
  int next_change = 1;
};

std::vector<std::int16_t> render_wrong_entry(std::size_t chunk, std::size_t* ran_total) {
  SpeakerStream stream;
  ScriptedHandler handler(stream, {{99, 15909}, {99, 5965}, {99, 15909}, {99, 5965}});
  stream.start(handler);
  std::vector<std::int16_t> out(40000);
  *ran_total = 0;
  for (std::size_t at = 0; at < out.size(); at += chunk) {
    const std::size_t ran = stream.render(std::span(out).subspan(at, std::min(chunk, out.size() - at)));
    *ran_total += ran;
  }
  return out;
}

TEST(SpeakerStreamTest, StepsRunAtTheirSamplesWhateverTheChunks) {
  std::size_t ran = 0;
  const auto whole = render_wrong_entry(40000, &ran);
  // Step 1 at sample 82, the stop at step 397, sample floor(397 * 82.388...) = 32708.
  EXPECT_EQ(ran, 32708u);
  for (std::size_t i = 0; i <= 82; ++i) ASSERT_EQ(whole[i], 0) << i;
  EXPECT_NE(whole[83], 0);
  for (std::size_t i = 32708; i < whole.size(); ++i) ASSERT_EQ(whole[i], 0) << i;
  EXPECT_NE(whole[32707], 0);
  for (std::size_t chunk : {1u, 7u, 512u}) {
    SCOPED_TRACE(chunk);
    std::size_t chunk_ran = 0;
    EXPECT_EQ(render_wrong_entry(chunk, &chunk_ran), whole);
    EXPECT_EQ(chunk_ran, ran);
  }
}

class WavWriterTest : public ::testing::Test {
 protected:
  std::string path = ::testing::TempDir() + "wav_writer_test_" + std::to_string(::getpid()) + ".wav";
  void TearDown() override { std::remove(path.c_str()); }

  std::vector<std::uint8_t> file_bytes() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
  }
  static std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
  }
  // The header of a 48 kHz mono 16-bit PCM file holding exactly `samples` samples.
  void expect_complete(std::uint32_t samples) const {
    const auto bytes = file_bytes();
    ASSERT_EQ(bytes.size(), 44u + 2 * samples);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u32_at(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32_at(bytes, 16), 16u);
    EXPECT_EQ(u16_at(bytes, 20), 1);  // PCM
    EXPECT_EQ(u16_at(bytes, 22), 1);  // mono
    EXPECT_EQ(u32_at(bytes, 24), 48000u);
    EXPECT_EQ(u32_at(bytes, 28), 96000u);
    EXPECT_EQ(u16_at(bytes, 32), 2);
    EXPECT_EQ(u16_at(bytes, 34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32_at(bytes, 40), 2 * samples);
  }
};

TEST_F(WavWriterTest, FileIsCompleteAfterEveryAppend) {
  WavWriter writer;
  ASSERT_TRUE(writer.open(path));
  expect_complete(0);
  const std::vector<std::int16_t> samples{1, -1, 32767, -32768, 258};
  ASSERT_TRUE(writer.append(samples));
  expect_complete(5);
  ASSERT_TRUE(writer.append_silence(10000));
  expect_complete(10005);
  EXPECT_EQ(writer.samples_written(), 10005);

  const auto bytes = file_bytes();
  EXPECT_EQ(u16_at(bytes, 44), 1);
  EXPECT_EQ(u16_at(bytes, 46), 0xFFFF);
  EXPECT_EQ(u16_at(bytes, 48), 0x7FFF);
  EXPECT_EQ(u16_at(bytes, 50), 0x8000);
  EXPECT_EQ(u16_at(bytes, 52), 0x0102);
  EXPECT_EQ(u16_at(bytes, 54), 0);
}

TEST_F(WavWriterTest, AFileThatCannotBeOpenedTakesNoSamples) {
  WavWriter writer;
  EXPECT_FALSE(writer.open(::testing::TempDir() + "no/such/dir/x.wav"));
  EXPECT_FALSE(writer.append(std::vector<std::int16_t>{1, 2}));
}

}  // namespace
}  // namespace gd::platform
