// The speaker into a WAV file (GAMEDAYS_AUDIO_FILE). The file holds the speaker's output from
// the first start on, rendered in real time by a thread that exists while the speaker runs;
// the time it was stopped is written as silence when it starts again, so every tone begins at
// its real time since the first start. The file ends where the last run stopped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "console/audio/audio_internal.h"
#include "console/fd/write_all.h"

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

// False with errno telling why.
bool write_all_at(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  const int error = write_all({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                              [&](std::string_view rest) {
                                const ssize_t done = ::pwrite(fd, rest.data(), rest.size(), offset);
                                if (done > 0) offset += done;
                                return done;
                              });
  if (error != 0) errno = error;
  return error == 0;
}

// The little-endian 16-bit samples, whatever the machine's byte order.
std::vector<std::uint8_t> sample_bytes(std::span<const std::int16_t> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * kBytesPerSample);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    put_u16(&bytes[i * kBytesPerSample], static_cast<std::uint16_t>(samples[i]));
  }
  return bytes;
}

std::string seconds_text(std::int64_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(samples) / kSampleRate);
  return text;
}

class WavSpeaker final : public Speaker {
 public:
  WavSpeaker(std::string path_, ClockServices services_)
      : path(std::move(path_)),
        services(std::move(services_)),
        silent(make_silent_speaker(kStepPeriod, services)) {}
  ~WavSpeaker() override { stop(); }

  // Without a file to write (it could not be made, a write failed, no thread to write it)
  // the steps go to the silent clock, which keeps the same timing.
  void start(StepHandler& handler) override {
    join_finished_run();
    if (!capture_file_ready()) {
      // Started outside the lock, since its handler's last call may be on its way into stop().
      silent->start(handler);
      return;
    }
    {
      const std::lock_guard hold(lock);
      if (!first_start) first_start = services.now();
      position = samples_due();
      if (!file.append_silence(position - file.samples_written())) stop_writing();
      stream.start(handler);
      stop_asked = false;
    }
    try {
      run = services.start_thread([this] { render_in_real_time(); });
    } catch (const std::system_error& failure) {
      {
        const std::lock_guard hold(lock);
        stream.stop();
        if (trouble.empty()) trouble = "no thread to write it (" + std::string(failure.what()) + ")";
        file.close();
      }
      silent->start(handler);
    }
  }

  void stop() override {
    silent->stop();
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

  void run_due_steps() override { silent->run_due_steps(); }
  std::optional<std::chrono::steady_clock::time_point> next_due_step() const override {
    return silent->next_due_step();
  }

  std::string note_for_the_end() const override {
    const std::lock_guard hold(lock);
    if (trouble.empty()) return {};
    return "gamedays: GAMEDAYS_AUDIO_FILE=" + path + ": " + trouble + "\n";
  }

 private:
  bool capture_file_ready() {
    const std::lock_guard hold(lock);
    if (!file.is_open() && trouble.empty()) {
      if (!file.open(path)) trouble = file.failure() + "; no tones were written";
    }
    return file.is_open();
  }

  // The file ends where its writes failed; the run goes on rendering into nothing, so the
  // steps keep their real-time timing and nothing is held for a file that takes none.
  void stop_writing() {
    trouble = "cannot be written (" + file.failure() + "); the capture ends at " +
              seconds_text(file.samples_written());
    file.close();
  }

  // The file's length in samples that real time has reached since the first start.
  std::int64_t samples_due() const {
    const auto since = services.now() - *first_start;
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
      const std::int64_t due = samples_due();
      chunk.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, due - position)));
      position = std::max(position, due);
      const std::size_t ran = stream.render(chunk);
      if (file.is_open() && !file.append(std::span(chunk).first(ran))) stop_writing();
      if (!stream.running()) break;
    }
  }

  void join_finished_run() {
    if (run.joinable()) run.join();
    run_id = std::thread::id{};
  }

  std::string path;
  ClockServices services;
  mutable std::recursive_mutex lock;  // the handler's calls come from inside render, under it
  std::condition_variable_any tick;
  WavWriter file;
  SpeakerStream stream;
  std::optional<std::chrono::steady_clock::time_point> first_start;
  std::int64_t position = 0;  // samples of real time since the first start rendered so far
  std::string trouble;        // why the capture stopped; empty while it goes on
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

WavWriter::~WavWriter() { close(); }

// The file is made under a name of its own beside the path (O_CREAT|O_EXCL, so nothing
// there is followed) and renamed over the path once its header is in place: a link at the
// path, or a file linked elsewhere, is never written through. An existing regular file is
// replaced; anything else there (a link, a FIFO, a device, a directory) is left alone.
bool WavWriter::open(const std::string& path) {
  close();
  struct stat found {};
  if (::lstat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
    why = "not a regular file";
    return false;
  }
  std::string made = path + ".XXXXXX";
  const int new_fd = ::mkostemp(made.data(), O_CLOEXEC);
  if (new_fd < 0) return failed("cannot be created");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(new_fd, 0666 & ~mask);
  const auto header = wav_header(0);
  if (!write_all_at(new_fd, header, 0) || ::rename(made.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(made.c_str());
    ::close(new_fd);
    errno = error;
    return failed("cannot be created");
  }
  fd = new_fd;
  written = 0;
  return true;
}

void WavWriter::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool WavWriter::failed(std::string_view what) {
  why = std::string(what) + (what.empty() ? "" : ": ") + std::strerror(errno);
  return false;
}

bool WavWriter::append(std::span<const std::int16_t> samples) {
  if (fd < 0 || samples.empty()) return fd >= 0;
  const auto bytes = sample_bytes(samples);
  const auto at = static_cast<off_t>(kHeaderBytes + written * kBytesPerSample);
  if (!write_all_at(fd, bytes, at)) {
    // What went in before the failure is cut off again, so the file matches its header.
    const int error = errno;
    [[maybe_unused]] const int ignored = ::ftruncate(fd, at);
    errno = error;
    return failed({});
  }
  written += static_cast<std::int64_t>(samples.size());
  // The sizes only after the samples are there: a file cut short in between stays valid.
  const auto header = wav_header(static_cast<std::uint32_t>(written));
  if (!write_all_at(fd, std::span(header).subspan(kRiffSizeAt, 4), kRiffSizeAt) ||
      !write_all_at(fd, std::span(header).subspan(kDataSizeAt, 4), kDataSizeAt)) {
    return failed({});
  }
  return true;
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

std::unique_ptr<Speaker> make_wav_speaker(const std::string& path, ClockServices services) {
  return std::make_unique<WavSpeaker>(path, std::move(services));
}

}  // namespace gd::platform
