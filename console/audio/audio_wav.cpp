// The speaker into a WAV file (GAMEDAYS_AUDIO_FILE). The file holds the speaker's output from
// the first start on, written as real time reaches it; the time the speaker was off lies
// between the runs as silence, left as a hole in the file until the next run's samples, so
// every tone begins at its real time since the first start and an idle minute costs nothing.
// The file ends where the last run stopped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

#include "console/audio/audio_internal.h"
#include "console/fd/write_all.h"

namespace gd::audio {
namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kBytesPerSample = kBitsPerSample / 8;
constexpr std::size_t kHeaderBytes = 44;
constexpr off_t kRiffSizeAt = 4;
constexpr off_t kDataSizeAt = 40;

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
  const int error = fd::write_all(
      {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, [&](std::string_view rest) {
        const ssize_t done = ::pwrite(fd, rest.data(), rest.size(), offset);
        if (done > 0) offset += done;
        return done;
      });
  if (error != 0) errno = error;
  return error == 0;
}

// The little-endian 16-bit samples, whatever the machine's byte order, a piece at a time
// through a buffer on the stack: the clock's thread allocates nothing, so it never gets a
// heap of its own.
bool write_samples_at(int fd, std::span<const std::int16_t> samples, off_t offset) {
  constexpr std::size_t kPiece = 1024;
  std::array<std::uint8_t, kPiece * kBytesPerSample> bytes;
  while (!samples.empty()) {
    const std::size_t count = std::min(samples.size(), kPiece);
    for (std::size_t i = 0; i < count; ++i) {
      put_u16(&bytes[i * kBytesPerSample], static_cast<std::uint16_t>(samples[i]));
    }
    if (!write_all_at(fd, std::span(bytes).first(count * kBytesPerSample), offset)) return false;
    offset += static_cast<off_t>(count * kBytesPerSample);
    samples = samples.subspan(count);
  }
  return true;
}

std::string seconds_text(std::int64_t samples) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(samples) / kSampleRate);
  return text;
}

class WavSink final : public Sink {
 public:
  explicit WavSink(std::string path_) : path(std::move(path_)) {}

  // The file is made at the first tone, and kept over the team programs.
  bool open() override {
    const std::lock_guard hold(lock);
    make_file();
    return file.is_open();
  }
  void close() override {}

  // A file is not heard while it is written: a request may take its time.
  std::chrono::nanoseconds hold() const override { return kTurnHold; }

  void begin_run(Clock::time_point at) override {
    const std::lock_guard hold(lock);
    if (!first_start) first_start = at;
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at - *first_start);
    run_at = since.count() * kSampleRate / 1'000'000'000;
    run_written = 0;
  }

  bool write(std::span<const std::int16_t> samples) override {
    const std::lock_guard hold(lock);
    if (!file.is_open()) return false;
    if (!file.write_at(run_at + run_written, samples)) {
      trouble = (file.full() ? "full (" : "cannot be written (") + file.failure() +
                "); the capture ends at " + seconds_text(file.samples_written());
      file.close();
      return false;
    }
    run_written += static_cast<std::int64_t>(samples.size());
    return true;
  }

  void no_thread(const std::system_error& failure) override {
    const std::lock_guard hold(lock);
    make_file();
    if (!file.is_open()) return;
    trouble = "no thread to write it (" + std::string(failure.what()) + ")";
    file.close();
  }

  std::string note_for_the_end() const override {
    const std::lock_guard hold(lock);
    if (trouble.empty()) return {};
    return "gamedays: GAMEDAYS_AUDIO_FILE=" + path + ": " + trouble + "\n";
  }

 private:
  // Within this the flow has always woken; the file's samples are the same however late.
  static constexpr std::chrono::milliseconds kTurnHold{10};

  void make_file() {
    if (file.is_open() || !trouble.empty() || tried) return;
    tried = true;
    if (!file.open(path)) trouble = file.failure() + "; no tones were written";
  }

  const std::string path;
  mutable std::mutex lock;  // the clock's thread writes, the flow reads the note at the end
  WavWriter file;
  bool tried = false;
  std::optional<Clock::time_point> first_start;
  std::int64_t run_at = 0;  // the file's sample where the run began
  std::int64_t run_written = 0;
  std::string trouble;  // why the capture stopped; empty while it goes on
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

bool WavWriter::write_at(std::int64_t at, std::span<const std::int16_t> samples) {
  if (fd < 0) return false;
  // The header's sizes are 32-bit: past about 12 h 25 min they would wrap, and the file
  // would say it holds a few samples. It ends at the limit instead.
  if (at + static_cast<std::int64_t>(samples.size()) > kLongestCapture) {
    const std::int64_t fits = std::max<std::int64_t>(0, kLongestCapture - at);
    if (!write_at(std::min(at, kLongestCapture), samples.first(static_cast<std::size_t>(fits))))
      return false;
    is_full = true;
    why = "a WAV file holds no more than " + seconds_text(kLongestCapture);
    return false;
  }
  const std::int64_t end = at + static_cast<std::int64_t>(samples.size());
  if (end <= written) return true;
  const auto old_end = static_cast<off_t>(kHeaderBytes + written * kBytesPerSample);
  const auto offset = static_cast<off_t>(kHeaderBytes + at * kBytesPerSample);
  // Silence before the samples is a hole: the file is only made longer.
  const bool done =
      samples.empty() ? ::ftruncate(fd, offset) == 0 : write_samples_at(fd, samples, offset);
  if (!done) {
    // What went in before the failure is cut off again, so the file matches its header.
    const int error = errno;
    [[maybe_unused]] const int ignored = ::ftruncate(fd, old_end);
    errno = error;
    return failed({});
  }
  written = end;
  // The sizes only after the samples are there: a file cut short in between stays valid.
  const auto header = wav_header(static_cast<std::uint32_t>(written));
  if (!write_all_at(fd, std::span(header).subspan(kRiffSizeAt, 4), kRiffSizeAt) ||
      !write_all_at(fd, std::span(header).subspan(kDataSizeAt, 4), kDataSizeAt)) {
    return failed({});
  }
  return true;
}

std::unique_ptr<Sink> make_wav_sink(const std::string& path) {
  return std::make_unique<WavSink>(path);
}

std::unique_ptr<platform::Speaker> make_wav_speaker(const std::string& path,
                                                    ClockServices services) {
  return make_step_clock(make_wav_sink(path), kStepPeriod, std::move(services));
}

}  // namespace gd::audio
