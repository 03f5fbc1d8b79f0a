// The speaker into a WAV file (GAMEDAYS_AUDIO_FILE). The file holds the speaker's output from
// the first start on, rendered in real time by a thread that exists while the speaker runs;
// the time it was stopped is written as silence when it starts again, so every tone begins at
// its real time since the first start. The file ends where the last run stopped.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/platform/audio_internal.h"

namespace gd::platform {
namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kBytesPerSample = kBitsPerSample / 8;
constexpr std::size_t kHeaderBytes = 44;
constexpr off_t kRiffSizeAt = 4;
constexpr off_t kDataSizeAt = 40;
constexpr std::size_t kSilenceChunk = 4800;
// How often the writing thread renders what real time has reached: like a device's period.
constexpr std::chrono::milliseconds kRenderPeriod{5};

void put_u16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::uint8_t* at, std::uint32_t value) {
  put_u16(at, static_cast<std::uint16_t>(value));
  put_u16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

void put_tag(std::uint8_t* at, const char (&tag)[5]) { std::copy(tag, tag + 4, at); }

// Loops over partial writes and EINTR.
bool write_all_at(int fd, const void* data, std::size_t size, off_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t done = ::pwrite(fd, bytes, size, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

// The little-endian 16-bit samples, whatever the machine's byte order.
std::vector<std::uint8_t> sample_bytes(std::span<const std::int16_t> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * kBytesPerSample);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    put_u16(&bytes[i * kBytesPerSample], static_cast<std::uint16_t>(samples[i]));
  }
  return bytes;
}

class WavSpeaker final : public Speaker {
 public:
  explicit WavSpeaker(std::string path_) : path(std::move(path_)) {}
  ~WavSpeaker() override { stop(); }

  void start(StepHandler& handler) override {
    join_finished_run();
    if (!open_file()) {
      // No file: the clock still runs, without sound. Started outside the lock, since its
      // handler's last call may be on its way into stop().
      if (!silent) silent = make_silent_speaker();
      silent->start(handler);
      return;
    }
    const std::lock_guard hold(lock);
    if (!first_start) first_start = std::chrono::steady_clock::now();
    file.append_silence(samples_due() - file.samples_written());
    stream.start(handler);
    stop_asked = false;
    run = std::thread([this] { render_in_real_time(); });
  }

  void stop() override {
    if (silent) silent->stop();
    {
      const std::lock_guard hold(lock);
      stream.stop();
      stop_asked = true;
    }
    tick.notify_all();
    if (std::this_thread::get_id() != run_id.load()) join_finished_run();
  }

  void set_divisor(std::uint16_t divisor) override {
    const std::lock_guard hold(lock);
    stream.set_divisor(divisor);
  }

  void close() override {}

 private:
  bool open_file() {
    const std::lock_guard hold(lock);
    if (!file.is_open() && !file_failed) file_failed = !file.open(path);
    return file.is_open();
  }

  // The file's length in samples that real time has reached since the first start.
  std::int64_t samples_due() const {
    const auto since = std::chrono::steady_clock::now() - *first_start;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() * kSampleRate /
           1'000'000'000;
  }

  void render_in_real_time() {
    run_id = std::this_thread::get_id();
    std::vector<std::int16_t> chunk;
    std::unique_lock hold(lock);
    while (!stop_asked) {
      tick.wait_for(hold, kRenderPeriod, [this] { return stop_asked; });
      if (stop_asked) break;
      chunk.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, samples_due() - file.samples_written())));
      const std::size_t ran = stream.render(chunk);
      file.append(std::span(chunk).first(ran));
      if (!stream.running()) break;
    }
  }

  void join_finished_run() {
    if (run.joinable()) run.join();
    run_id = std::thread::id{};
  }

  std::string path;
  std::recursive_mutex lock;  // the handler's calls come from inside render, under it
  std::condition_variable_any tick;
  WavWriter file;
  SpeakerStream stream;
  std::optional<std::chrono::steady_clock::time_point> first_start;
  bool file_failed = false;
  bool stop_asked = false;
  std::thread run;
  std::atomic<std::thread::id> run_id{};
  std::unique_ptr<Speaker> silent;
};

}  // namespace

std::array<std::uint8_t, 44> wav_header(std::uint32_t sample_count) {
  std::array<std::uint8_t, kHeaderBytes> header{};
  const std::uint32_t data_bytes = sample_count * kBytesPerSample;
  put_tag(&header[0], "RIFF");
  put_u32(&header[4], 36 + data_bytes);
  put_tag(&header[8], "WAVE");
  put_tag(&header[12], "fmt ");
  put_u32(&header[16], 16);  // the size of the PCM format block
  put_u16(&header[20], 1);   // PCM
  put_u16(&header[22], kChannels);
  put_u32(&header[24], kSampleRate);
  put_u32(&header[28], kSampleRate * kChannels * kBytesPerSample);
  put_u16(&header[32], kChannels * kBytesPerSample);
  put_u16(&header[34], kBitsPerSample);
  put_tag(&header[36], "data");
  put_u32(&header[40], data_bytes);
  return header;
}

WavWriter::~WavWriter() {
  if (fd >= 0) ::close(fd);
}

bool WavWriter::open(const std::string& path) {
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto header = wav_header(0);
  written = 0;
  return write_all_at(fd, header.data(), header.size(), 0);
}

bool WavWriter::append(std::span<const std::int16_t> samples) {
  if (fd < 0 || samples.empty()) return fd >= 0;
  const auto bytes = sample_bytes(samples);
  const auto at = static_cast<off_t>(kHeaderBytes + written * kBytesPerSample);
  if (!write_all_at(fd, bytes.data(), bytes.size(), at)) return false;
  written += static_cast<std::int64_t>(samples.size());
  // The sizes only after the samples are there: a file cut short in between stays valid.
  const auto header = wav_header(static_cast<std::uint32_t>(written));
  return write_all_at(fd, &header[kRiffSizeAt], 4, kRiffSizeAt) &&
         write_all_at(fd, &header[kDataSizeAt], 4, kDataSizeAt);
}

bool WavWriter::append_silence(std::int64_t sample_count) {
  const std::vector<std::int16_t> zeros(kSilenceChunk, 0);
  while (sample_count > 0) {
    const auto part = static_cast<std::size_t>(std::min<std::int64_t>(sample_count, kSilenceChunk));
    if (!append(std::span(zeros).first(part))) return false;
    sample_count -= static_cast<std::int64_t>(part);
  }
  return true;
}

std::unique_ptr<Speaker> make_wav_speaker(const std::string& path) {
  return std::make_unique<WavSpeaker>(path);
}

}  // namespace gd::platform
