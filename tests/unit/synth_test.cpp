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
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "console/audio/audio_internal.h"
#include "console/audio/speaker.h"
#include "console/platform/platform.h"

namespace gd::audio {
namespace {

TEST(StepSampleClockTest, StepsFallOnTheirExactSamples) {
  struct Case {
    std::int64_t steps;
    std::int64_t samples;  // floor(steps * 48000 * 2048 / 1193182)
  };
  // clang-format off
  const Case cases[] = {
      {1, 82},
      {2, 164},
      {99, 8156},  // one wrong-entry tone
      {396, 32625},
      {596591, 49152000},  // 1024 s exactly: nothing lost to rounding
  };
  // clang-format on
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
  for (std::size_t i = 1; i < samples.size(); ++i)
    crossings += samples[i - 1] < 0 && samples[i] >= 0;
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
  const Case cases[] = {{15909, 75}, {5965, 200}, {6818, 175},
                        {32248, 37}, {2712, 439}, {298, 4003}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    const int crossings = rising_crossings(synthesize(c.divisor, kSampleRate));
    EXPECT_NEAR(crossings, c.periods_in_a_second, 1);
  }
}

TEST(SquareSynthTest, IsASquareWaveStartingItsPeriodAtTheFirstSample) {
  const auto samples = synthesize(15909, 640);  // 75 Hz: 640 samples a period
  EXPECT_EQ(samples[0], 0.0f);
  for (int i = 20; i < 300; ++i)
    EXPECT_NEAR(samples[static_cast<std::size_t>(i)], SquareSynth::kLevel, 0.03) << i;
  for (int i = 340; i < 620; ++i)
    EXPECT_NEAR(samples[static_cast<std::size_t>(i)], -SquareSynth::kLevel, 0.03) << i;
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

class WavWriterTest : public ::testing::Test {
 protected:
  std::string path =
      ::testing::TempDir() + "wav_writer_test_" + std::to_string(::getpid()) + ".wav";
  void TearDown() override { std::remove(path.c_str()); }

  std::vector<std::uint8_t> file_bytes() const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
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

// An idle stretch between tones is a hole: it reads as silence and takes no disk.
TEST_F(WavWriterTest, SilenceBeforeAWriteTakesNoDisk) {
  WavWriter writer;
  ASSERT_TRUE(writer.open(path));
  constexpr std::int64_t kIdleMinute = std::int64_t{60} * kSampleRate;
  ASSERT_TRUE(writer.append(std::vector<std::int16_t>{5}));
  ASSERT_TRUE(writer.write_at(1 + kIdleMinute, std::vector<std::int16_t>{9, 9}));
  struct stat found {};
  ASSERT_EQ(::stat(path.c_str(), &found), 0);
  EXPECT_EQ(found.st_size, 44 + 2 * (1 + kIdleMinute + 2));
  EXPECT_LT(found.st_blocks * 512, 1 << 20)
      << "a minute of silence is " << 2 * kIdleMinute << " bytes";
  std::ifstream in(path, std::ios::binary);
  std::vector<char> header(44);
  in.read(header.data(), 44);
  EXPECT_EQ(u32_at(std::vector<std::uint8_t>(header.begin(), header.end()), 40),
            2 * (1 + kIdleMinute + 2));
  // The first sample, some of the silence, and the samples after it.
  const auto sample_at = [&](std::int64_t at) {
    char two[2] = {};
    in.seekg(44 + 2 * at);
    in.read(two, 2);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(two[0]) |
                                      static_cast<unsigned char>(two[1]) << 8);
  };
  EXPECT_EQ(sample_at(0), 5);
  for (std::int64_t at = 1; at <= kIdleMinute; at += 48000) ASSERT_EQ(sample_at(at), 0) << at;
  EXPECT_EQ(sample_at(1 + kIdleMinute), 9);
  EXPECT_EQ(sample_at(2 + kIdleMinute), 9);
}

// The header's 32-bit sizes count at most kLongestCapture samples: a write past it puts in
// what fits and fails, and the file still says what it holds instead of wrapping.
TEST_F(WavWriterTest, AWriteStopsAtTheLongestTheHeaderCounts) {
  WavWriter writer;
  ASSERT_TRUE(writer.open(path));
  ASSERT_TRUE(writer.write_at(WavWriter::kLongestCapture - 2, std::vector<std::int16_t>{1}));
  EXPECT_FALSE(writer.full());
  EXPECT_FALSE(writer.write_at(WavWriter::kLongestCapture - 1, std::vector<std::int16_t>{2, 3, 4}));
  EXPECT_TRUE(writer.full());
  EXPECT_EQ(writer.failure(), "a WAV file holds no more than 44739.242 s");
  EXPECT_EQ(writer.samples_written(), WavWriter::kLongestCapture);
  EXPECT_FALSE(writer.append(std::vector<std::int16_t>{5}));
  writer.close();
  struct stat found {};
  ASSERT_EQ(::stat(path.c_str(), &found), 0);
  EXPECT_EQ(found.st_size, 44 + 2 * WavWriter::kLongestCapture);
  std::ifstream in(path, std::ios::binary);
  std::vector<char> header(44);
  in.read(header.data(), 44);
  const std::vector<std::uint8_t> bytes(header.begin(), header.end());
  EXPECT_EQ(u32_at(bytes, 4), 36 + 2 * WavWriter::kLongestCapture);
  EXPECT_EQ(u32_at(bytes, 40), 2 * WavWriter::kLongestCapture);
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
  void expect_only(const std::set<std::string>& names) const {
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
  // clang-format off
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
  // clang-format on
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
    if (std::filesystem::exists(std::filesystem::symlink_status(wav)) || c.opens)
      expect_only(names);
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
// Every step is called.
class StepCounter final : public platform::StepHandler {
 public:
  platform::StepOutcome on_step(std::uint32_t passed) override {
    {
      const std::lock_guard hold(lock);
      steps += static_cast<int>(passed);
    }
    stepped.notify_all();
    return {};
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
  for (std::int64_t at = clock.next_step_samples(); at <= samples; at += clock.next_step_samples())
    ++steps;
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
  counter.wait_for(steps_within(std::int64_t{2} * kSampleRate));
  speaker->stop();
  ::setrlimit(RLIMIT_FSIZE, &found);
  std::signal(SIGXFSZ, ignored);

  // No step twice, none ahead of its time: a second of sound is the same 582 or 583 steps
  // after the failure as before it.
  EXPECT_EQ(counter.count(), steps_within(std::int64_t{2} * kSampleRate));
  const std::string note = speaker->note_for_the_end();
  EXPECT_TRUE(note.starts_with("gamedays: GAMEDAYS_AUDIO_FILE=" + wav.string() +
                               ": cannot be written (File too large); the capture ends at "))
      << note;
  EXPECT_TRUE(note.ends_with(" s\n")) << note;
  // The file holds what fitted, and says so in its header.
  const std::string bytes = contents(wav);
  EXPECT_LE(bytes.size(), limit);
  std::uint32_t data_bytes = 0;
  for (int k = 3; k >= 0; --k)
    data_bytes = data_bytes << 8 | static_cast<unsigned char>(bytes[40 + k]);
  EXPECT_GT(data_bytes, 0u);
  EXPECT_EQ(bytes.size(), 44u + data_bytes);

  // The next start finds no file to write: the silent clock takes the steps.
  StepCounter after;
  speaker->start(after);
  advance(std::chrono::milliseconds(10));
  after.wait_for(3);
  speaker->stop();
  EXPECT_EQ(speaker->note_for_the_end(), note);
}

TEST_F(WavPathTest, WithoutAThreadToWriteItTheCaptureStopsAndTheFlowRunsTheSteps) {
  std::chrono::steady_clock::time_point now{};
  ClockServices services;
  services.start_thread = [](const std::function<void()>&) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  services.now = [&] { return now; };
  const auto wav = dir / "tones.wav";
  auto speaker = make_wav_speaker(wav.string(), services);
  StepCounter counter;
  speaker->start(counter);
  const auto due = speaker->next_due_step();
  ASSERT_TRUE(due.has_value());
  EXPECT_EQ(*due - now,
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(kStepPeriod));
  now += std::chrono::milliseconds(100);
  speaker->run_due_steps();
  EXPECT_EQ(counter.count(), 58);  // 100 ms of steps of 1.7164 ms
  speaker->stop();
  EXPECT_FALSE(speaker->next_due_step().has_value());
  const std::string note = speaker->note_for_the_end();
  EXPECT_TRUE(note.starts_with("gamedays: GAMEDAYS_AUDIO_FILE=" + wav.string() +
                               ": no thread to write it ("))
      << note;
  EXPECT_EQ(contents(wav).size(), 44u);
}

// A monotonic clock the test moves, read by the clock's thread.
class FakeTime {
 public:
  ClockServices services() {
    ClockServices made;
    made.now = [this] {
      const std::lock_guard hold(lock);
      return now;
    };
    return made;
  }
  void advance(std::chrono::steady_clock::duration by) {
    const std::lock_guard hold(lock);
    now += by;
  }

 private:
  std::mutex lock;
  std::chrono::steady_clock::time_point now{};
};

// Plays a scripted tone list as the tone player would: a pitch at step 1, the next where a
// tone's count runs out, the stop after the last; the steps of a tone between are quiet.
class ScriptedHandler final : public platform::StepHandler {
 public:
  explicit ScriptedHandler(std::vector<std::pair<int, std::uint16_t>> tones_)
      : tones(std::move(tones_)) {}
  platform::StepOutcome on_step(std::uint32_t passed) override {
    platform::StepOutcome outcome{.sound = platform::StepOutcome::Sound::stop};
    {
      const std::lock_guard hold(lock);
      step += static_cast<int>(passed);
      if (next_tone < tones.size()) {
        outcome = {.sound = platform::StepOutcome::Sound::pitch,
                   .divisor = tones[next_tone].second,
                   .quiet_steps = static_cast<std::uint32_t>(tones[next_tone].first - 1)};
      }
      ++next_tone;
    }
    called.notify_all();
    return outcome;
  }
  // Until the calls due by `since_start` have run (the stop after the last tone included).
  void wait_for_calls_due(std::chrono::steady_clock::duration since_start) {
    int due = 0;
    int at = 1;
    for (const auto& tone : tones) {
      if (kStepPeriod * static_cast<double>(at) > since_start) break;
      due = at;
      at += tone.first;
    }
    if (kStepPeriod * static_cast<double>(at) <= since_start) due = at;
    std::unique_lock hold(lock);
    called.wait(hold, [&] { return step >= due; });
  }
  bool finished() {
    const std::lock_guard hold(lock);
    return next_tone > tones.size();
  }

 private:
  std::mutex lock;
  std::condition_variable called;
  std::vector<std::pair<int, std::uint16_t>> tones;
  std::size_t next_tone = 0;
  int step = 0;
};

// The clock writes the samples up to each step it calls and up to real time when it wakes;
// however its time advances, each tone begins and ends at its steps' samples.
TEST_F(WavPathTest, TheSamplesAreTheSameHoweverTheClockAdvances) {
  std::vector<std::int16_t> first;
  for (const auto chunk : {std::chrono::microseconds(20), std::chrono::microseconds(7000),
                           std::chrono::microseconds(400000)}) {
    SCOPED_TRACE(chunk.count());
    const auto wav = dir / "tones.wav";
    FakeTime time;
    ScriptedHandler handler({{99, 15909}, {99, 5965}, {99, 15909}, {99, 5965}});
    auto speaker = make_wav_speaker(wav.string(), time.services());
    speaker->start(handler);
    std::chrono::steady_clock::duration since_start{};
    while (!handler.finished()) {
      time.advance(chunk);
      since_start += chunk;
      handler.wait_for_calls_due(since_start);
    }
    speaker.reset();
    const std::string bytes = contents(wav);
    ASSERT_GE(bytes.size(), 44u);
    std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                             static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
    }
    // Step 1 at sample 82, the stop at step 397, sample floor(397 * 82.388...) = 32708.
    ASSERT_EQ(samples.size(), 32708u);
    for (std::size_t i = 0; i <= 82; ++i) ASSERT_EQ(samples[i], 0) << i;
    EXPECT_NE(samples[83], 0);
    EXPECT_NE(samples[32707], 0);
    if (first.empty()) first = samples;
    EXPECT_EQ(samples, first);
  }
}

// A sink that records where and how often the clock opens it; an open may be made to fail.
class RecordingSink final : public Sink {
 public:
  explicit RecordingSink(bool possible_, bool opens_ = true)
      : possible(possible_), opens_ok(opens_) {}
  bool may_open() override {
    ++looks;
    return possible;
  }
  bool open() override {
    const std::lock_guard hold(lock);
    ++opens;
    opened_on = std::this_thread::get_id();
    return opens_ok;
  }
  void close() override {
    const std::lock_guard hold(lock);
    ++closes;
  }
  void begin_run(Clock::time_point) override {}
  bool write(std::span<const std::int16_t> samples) override {
    const std::lock_guard hold(lock);
    written += samples.size();
    return true;
  }
  int opens_made() {
    const std::lock_guard hold(lock);
    return opens;
  }

  const bool possible;
  const bool opens_ok;
  int looks = 0;  // on the flow's thread
  std::mutex lock;
  int opens = 0;
  int closes = 0;
  std::thread::id opened_on;
  std::size_t written = 0;
};

// The device is opened on the clock's thread at the first tone, kept over the next runs and
// taken again after close; a device that fails to open leaves the steps on time.
TEST(StepClockTest, TheSinkOpensOnTheClocksThreadOnceUntilClose) {
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "a device" : "a device that does not open");
    FakeTime time;
    auto owned = std::make_unique<RecordingSink>(true, opens);
    RecordingSink& sink = *owned;
    auto clock = make_step_clock(std::move(owned), kStepPeriod, time.services());
    for (int run = 0; run < 2; ++run) {
      StepCounter steps;
      clock->start(steps);
      time.advance(std::chrono::milliseconds(100));
      steps.wait_for(58);  // 100 ms of steps of 1.7164 ms
      clock->stop();
      EXPECT_EQ(steps.count(), 58);
    }
    EXPECT_EQ(sink.opens_made(), 1);
    EXPECT_NE(sink.opened_on, std::this_thread::get_id());
    EXPECT_EQ(sink.written > 0, opens);
    clock->close();
    EXPECT_EQ(sink.closes, opens ? 1 : 0);
    StepCounter again;
    clock->start(again);
    time.advance(std::chrono::milliseconds(10));
    again.wait_for(5);
    clock->stop();
    EXPECT_EQ(sink.opens_made(), 2);
    EXPECT_EQ(sink.looks, 1);
  }
}

// Where no device can exist the clock takes no thread: the flow's waits run the steps.
TEST(StepClockTest, NowhereToPlayTakesNoThread) {
  FakeTime time;
  int threads = 0;
  ClockServices services = time.services();
  services.start_thread = [&](std::function<void()> body) {
    ++threads;
    return start_quiet_thread(std::move(body));
  };
  auto owned = std::make_unique<RecordingSink>(false);
  RecordingSink& sink = *owned;
  auto clock = make_step_clock(std::move(owned), kStepPeriod, services);
  StepCounter steps;
  clock->start(steps);
  ASSERT_TRUE(clock->next_due_step().has_value());
  time.advance(std::chrono::milliseconds(100));
  clock->run_due_steps();
  EXPECT_EQ(steps.count(), 58);
  clock->stop();
  EXPECT_EQ(threads, 0);
  EXPECT_EQ(sink.opens_made(), 0);
}

// A sound device whose calls the test can hold: a held call waits until the test lets it
// go, as a plug-in that blocks does. What it was asked is counted on the way in and out.
class HeldDevice final : public Device {
 public:
  struct Calls {
    std::mutex lock;
    std::condition_variable changed;
    std::set<std::string> held;
    std::map<std::string, int> entered;
    std::map<std::string, int> returned;

    void hold(const std::string& call) {
      const std::lock_guard guard(lock);
      held.insert(call);
    }
    void let_go(const std::string& call) {
      const std::lock_guard guard(lock);
      held.erase(call);
      changed.notify_all();
    }
    void wait_until_entered(const std::string& call, int count) {
      std::unique_lock guard(lock);
      changed.wait(guard, [&] { return entered[call] >= count; });
    }
    int entered_count(const std::string& call) {
      const std::lock_guard guard(lock);
      return entered[call];
    }
    int returned_count(const std::string& call) {
      const std::lock_guard guard(lock);
      return returned[call];
    }
  };

  explicit HeldDevice(std::shared_ptr<Calls> calls_) : calls(std::move(calls_)) {}
  bool open() override { return call("open"); }
  bool write(std::span<const std::int16_t>) override { return call("write"); }
  void cut_off() override { call("cut_off"); }
  void close() override { call("close"); }
  std::chrono::nanoseconds lead() const override { return std::chrono::milliseconds(30); }
  std::chrono::nanoseconds hold() const override { return std::chrono::milliseconds(20); }
  std::chrono::nanoseconds top_up() const override { return std::chrono::milliseconds(5); }

 private:
  bool call(const std::string& name) {
    std::unique_lock guard(calls->lock);
    ++calls->entered[name];
    calls->changed.notify_all();
    calls->changed.wait(guard, [&] { return !calls->held.contains(name); });
    ++calls->returned[name];
    calls->changed.notify_all();
    return true;
  }

  const std::shared_ptr<Calls> calls;
};

// The steps due by `since_start` of a run: step n falls at n step periods.
int steps_due_by(std::chrono::steady_clock::duration since_start) {
  return static_cast<int>(std::floor(since_start / kStepPeriod));
}

struct HeldDeviceClock {
  explicit HeldDeviceClock(DeviceLimits limits = {}) {
    clock = make_step_clock(
        make_threaded_sink(std::make_unique<HeldDevice>(calls), limits, time.services().now),
        kStepPeriod, time.services());
  }
  // Runs until `at` since the start of a run and waits for the steps due by then.
  void run_until(StepCounter& steps, std::chrono::steady_clock::duration& since_start,
                 std::chrono::steady_clock::duration at) {
    time.advance(at - since_start);
    since_start = at;
    steps.wait_for(steps_due_by(at));
  }

  FakeTime time;
  std::shared_ptr<HeldDevice::Calls> calls = std::make_shared<HeldDevice::Calls>();
  std::unique_ptr<platform::Speaker> clock;
};

// A device that blocks in open or in write: the flow's calls go on meanwhile, the steps come
// at real time (not ahead of it, as for a device that takes samples), the device is given up
// once its call has lasted past the limit and is never asked again, and giving it back does
// not wait for it.
TEST(DeviceThreadTest, ADeviceThatBlocksIsGivenUpAndTheStepsKeepRealTime) {
  using namespace std::chrono_literals;
  for (const std::string held : {"open", "write"}) {
    SCOPED_TRACE("held in " + held);
    HeldDeviceClock device;
    device.calls->hold(held);
    StepCounter steps;
    std::chrono::steady_clock::duration since_start{};
    device.clock->start(steps);
    device.calls->wait_until_entered(held, 1);
    device.run_until(steps, since_start, 50ms);
    // No lock is held across the device's call: the flow stops and starts the clock.
    device.clock->stop();
    if (held == "open") {
      EXPECT_EQ(steps.count(), steps_due_by(50ms));
    }
    EXPECT_FALSE(device.clock->next_due_step().has_value());
    device.clock->run_due_steps();
    StepCounter more;
    since_start = {};
    device.clock->start(more);
    // Past the limit of either call: the next look gives the device up.
    device.run_until(more, since_start, 600ms);
    device.run_until(more, since_start, 700ms);
    device.clock->stop();
    EXPECT_EQ(more.count(), steps_due_by(700ms));
    device.clock->close();
    EXPECT_EQ(device.calls->returned_count(held), 0);

    // Given up for the rest of the process: the next run asks nothing of it.
    StepCounter after;
    since_start = {};
    device.clock->start(after);
    device.run_until(after, since_start, 100ms);
    device.clock->stop();
    EXPECT_EQ(after.count(), steps_due_by(100ms));
    EXPECT_EQ(device.calls->entered_count("open"), 1);

    // Should the call ever return, the thread closes the device and writes nothing more.
    const int writes = device.calls->entered_count("write");
    device.calls->let_go(held);
    device.calls->wait_until_entered("close", 1);
    EXPECT_EQ(device.calls->entered_count("write"), writes);
  }
}

// Giving the device back waits for its thread to close it, but only as long as the limit
// says: a close that blocks is left to its thread, and the device is not opened again.
TEST(DeviceThreadTest, GivingBackWaitsForTheCloseOnlyUpToItsLimit) {
  using namespace std::chrono_literals;
  for (const bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "a close that blocks" : "a close that returns");
    // Real time: the close that returns is waited for however slow the machine.
    HeldDeviceClock device({.give_back = blocks ? 0ms : 60000ms});
    if (blocks) device.calls->hold("close");
    for (int run = 0; run < 2; ++run) {
      StepCounter steps;
      std::chrono::steady_clock::duration since_start{};
      device.clock->start(steps);
      // A device given back before its thread came to open it is not opened at all.
      if (run == 0 || !blocks) device.calls->wait_until_entered("open", run + 1);
      device.run_until(steps, since_start, 50ms);
      device.clock->stop();
      device.clock->close();
      EXPECT_EQ(device.calls->returned_count("close"), blocks ? 0 : run + 1);
    }
    EXPECT_EQ(device.calls->entered_count("open"), blocks ? 1 : 2);
    device.calls->let_go("close");
    device.calls->wait_until_entered("close", 1);
  }
}

// A capture whose next tone lies past what a WAV file can hold stops there, with one line at
// the end that says so, and the steps go on as before.
TEST_F(WavPathTest, ACaptureLongerThanAWavFileHoldsStopsWithANote) {
  const auto wav = dir / "tones.wav";
  FakeTime time;
  auto speaker = make_wav_speaker(wav.string(), time.services());
  StepCounter first;
  speaker->start(first);
  time.advance(std::chrono::milliseconds(10));
  first.wait_for(5);
  speaker->stop();
  time.advance(std::chrono::hours(13));
  StepCounter later;
  speaker->start(later);
  time.advance(std::chrono::milliseconds(100));
  later.wait_for(58);
  speaker->stop();
  EXPECT_EQ(
      speaker->note_for_the_end(),
      "gamedays: GAMEDAYS_AUDIO_FILE=" + wav.string() +
          ": full (a WAV file holds no more than 44739.242 s); the capture ends at 44739.242 s\n");
  EXPECT_EQ(later.count(), 58);
}

class EntriesOf final : public platform::Environment {
 public:
  explicit EntriesOf(std::vector<std::string> all_) : all(std::move(all_)) {}
  const std::vector<std::string>& entries() const override { return all; }

 private:
  std::vector<std::string> all;
};

// GAMEDAYS_AUDIO_FILE names the capture; set empty it names none, and the sound goes where
// it goes without the setting, with nothing to say at the end.
TEST_F(WavPathTest, AnEmptyAudioFileSettingIsNoCapture) {
  const auto wav = dir / "tones.wav";
  struct Case {
    std::vector<std::string> entries;
    bool captured;
  };
  const Case cases[] = {
      {{"GAMEDAYS_AUDIO_FILE=" + wav.string()}, true},
      {{"GAMEDAYS_AUDIO_FILE="}, false},
      {{"GAMEDAYS_AUDIO_FILE=", "GAMEDAYS_AUDIO_FILE=" + wav.string()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.size());
    std::filesystem::remove(wav);
    auto speaker = make_speaker(EntriesOf(c.entries));
    StepCounter steps;
    speaker->start(steps);
    // A few steps, run by the clock's thread, or by this one where the clock has none.
    while (steps.count() < 3) {
      if (speaker->next_due_step()) {
        speaker->run_due_steps();
      } else {
        steps.wait_for(3);
      }
    }
    speaker->stop();
    EXPECT_EQ(speaker->note_for_the_end(), "");
    speaker.reset();
    EXPECT_EQ(std::filesystem::exists(wav), c.captured);
    expect_only(c.captured ? std::set<std::string>{"tones.wav"} : std::set<std::string>{});
  }
}

}  // namespace
}  // namespace gd::audio
