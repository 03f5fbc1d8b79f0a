#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <numbers>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "console/audio/audio_internal.h"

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

// A directory of its own for each test, with what was planted there.
class WavPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "wav_path_test_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void put(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // Nothing but the names given is left in the directory: no file made on the way stays.
  void expect_only(std::set<std::string> names) const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      found.insert(entry.path().filename().string());
    }
    EXPECT_EQ(found, names);
  }

  std::filesystem::path dir;
};

TEST_F(WavPathTest, ALinkOrSomethingElseAtThePathIsNeverWrittenThrough) {
  const std::string kept = "not to be touched";
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path& wav, const std::filesystem::path& other)> plant;
    bool opens;
  };
  const Case cases[] = {
      {"nothing there", [](auto&, auto&) {}, true},
      {"a file of its own", [](auto& wav, auto&) { put(wav, "old capture"); }, true},
      {"a hard link to another file",
       [&](auto& wav, auto& other) {
         put(other, kept);
         std::filesystem::create_hard_link(other, wav);
       },
       true},
      {"a symbolic link to another file",
       [&](auto& wav, auto& other) {
         put(other, kept);
         std::filesystem::create_symlink(other, wav);
       },
       false},
      {"a dangling symbolic link", [](auto& wav, auto& other) { std::filesystem::create_symlink(other, wav); }, false},
      {"a FIFO with no reader", [](auto& wav, auto&) { ASSERT_EQ(::mkfifo(wav.c_str(), 0600), 0); }, false},
      {"a directory", [](auto& wav, auto&) { std::filesystem::create_directory(wav); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wav = dir / "tones.wav";
    const auto other = dir / "other";
    c.plant(wav, other);
    const bool other_there = std::filesystem::exists(std::filesystem::symlink_status(other));
    WavWriter writer;
    EXPECT_EQ(writer.open(wav.string()), c.opens) << writer.failure();
    if (c.opens) {
      EXPECT_EQ(writer.failure(), "");
      ASSERT_TRUE(writer.append(std::vector<std::int16_t>{7, 7}));
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(wav)));
      EXPECT_EQ(contents(wav).size(), 44u + 4u);
    } else {
      EXPECT_EQ(writer.failure(), "not a regular file");
      EXPECT_FALSE(writer.append(std::vector<std::int16_t>{7, 7}));
    }
    if (other_there) {
      EXPECT_EQ(contents(other), kept);
    }
    std::set<std::string> names = {"tones.wav"};
    if (other_there) names.insert("other");
    if (std::filesystem::exists(std::filesystem::symlink_status(wav)) || c.opens) expect_only(names);
    writer.close();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
  }
}

TEST_F(WavPathTest, AFileThatCannotBeMadeSaysWhyAndLeavesNothing) {
  WavWriter writer;
  EXPECT_FALSE(writer.open((dir / "no" / "tones.wav").string()));
  EXPECT_EQ(writer.failure(), "cannot be created: No such file or directory");
  expect_only({});
}

// Counts the steps the speaker's clock runs, and lets the test wait for a number of them.
class StepCounter final : public StepHandler {
 public:
  void on_step() override {
    {
      const std::lock_guard hold(lock);
      ++steps;
    }
    stepped.notify_all();
  }
  void wait_for(int count) {
    std::unique_lock hold(lock);
    stepped.wait(hold, [&] { return steps >= count; });
  }
  int count() {
    const std::lock_guard hold(lock);
    return steps;
  }

 private:
  std::mutex lock;
  std::condition_variable stepped;
  int steps = 0;
};

// The steps whose first sample lies within the first `samples` samples of a run.
int steps_within(std::int64_t samples) {
  StepSampleClock clock;
  int steps = 0;
  for (std::int64_t at = clock.next_step_samples(); at <= samples; at += clock.next_step_samples()) ++steps;
  return steps;
}

// The file size limit makes every write past it fail with EFBIG (SIGXFSZ ignored, as the
// program does): the capture stops there, the steps keep to real time, and the ending's
// note says so.
TEST_F(WavPathTest, AFileWhoseWritesFailStopsAndTheStepsKeepRealTime) {
  const auto wav = dir / "tones.wav";
  const rlim_t limit = 4096;
  rlimit found{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &found), 0);
  const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = found;
  small.rlim_cur = limit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  std::mutex time_lock;
  std::chrono::steady_clock::time_point now{};
  ClockServices services;
  services.now = [&] {
    const std::lock_guard hold(time_lock);
    return now;
  };
  auto advance = [&](std::chrono::milliseconds by) {
    const std::lock_guard hold(time_lock);
    now += by;
  };
  auto speaker = make_wav_speaker(wav.string(), services);
  StepCounter counter;
  speaker->start(counter);
  EXPECT_EQ(speaker->note_for_the_end(), "");
  advance(std::chrono::milliseconds(1000));
  counter.wait_for(steps_within(kSampleRate));
  advance(std::chrono::milliseconds(1000));
  counter.wait_for(steps_within(2 * kSampleRate));
  speaker->stop();
  ::setrlimit(RLIMIT_FSIZE, &found);
  std::signal(SIGXFSZ, ignored);

  // No step twice, none ahead of its time: a second of sound is the same 582 or 583 steps
  // after the failure as before it.
  EXPECT_EQ(counter.count(), steps_within(2 * kSampleRate));
  const std::string note = speaker->note_for_the_end();
  EXPECT_TRUE(note.starts_with("gamedays: GAMEDAYS_AUDIO_FILE=" + wav.string() +
                               ": cannot be written (File too large); the capture ends at "))
      << note;
  EXPECT_TRUE(note.ends_with(" s\n")) << note;
  // The file holds what fitted, and says so in its header.
  const std::string bytes = contents(wav);
  EXPECT_LE(bytes.size(), limit);
  EXPECT_EQ(bytes.size(), 44u + 2u * (static_cast<unsigned char>(bytes[40]) | static_cast<unsigned char>(bytes[41]) << 8));

  // The next start finds no file to write: the silent clock takes the steps.
  StepCounter after;
  speaker->start(after);
  after.wait_for(3);
  speaker->stop();
  EXPECT_EQ(speaker->note_for_the_end(), note);
}

TEST_F(WavPathTest, WithoutAThreadToWriteItTheCaptureStopsAndTheFlowRunsTheSteps) {
  std::chrono::steady_clock::time_point now{};
  ClockServices services;
  services.start_thread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  services.now = [&] { return now; };
  const auto wav = dir / "tones.wav";
  auto speaker = make_wav_speaker(wav.string(), services);
  StepCounter counter;
  speaker->start(counter);
  const auto due = speaker->next_due_step();
  ASSERT_TRUE(due.has_value());
  EXPECT_EQ(*due - now, std::chrono::duration_cast<std::chrono::steady_clock::duration>(kStepPeriod));
  now += std::chrono::milliseconds(100);
  speaker->run_due_steps();
  EXPECT_EQ(counter.count(), 58);  // 100 ms of steps of 1.7164 ms
  speaker->stop();
  EXPECT_FALSE(speaker->next_due_step().has_value());
  const std::string note = speaker->note_for_the_end();
  EXPECT_TRUE(note.starts_with("gamedays: GAMEDAYS_AUDIO_FILE=" + wav.string() + ": no thread to write it ("))
      << note;
  EXPECT_EQ(contents(wav).size(), 44u);
}

}  // namespace
}  // namespace gd::platform
