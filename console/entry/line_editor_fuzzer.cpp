// Feeds any bytes to the number entry and checks that it ends in an allowed way: a finite
// value, or one of the endings its input can cause. The first byte picks the source:
//   bit 0 clear: the rest is redirected standard input, read one byte at a time;
//   bit 0 set:   the rest is keyboard keys, {character, scan} pairs, arriving in batches of
//                (bits 1-3) + 1 keys per wait, so that type-ahead groups are exercised too;
//   bit 4 set:   standard output is redirected as well.
// The input is cut at kLongestInput bytes; its end ends the run (end of file, or a hang-up of
// the keyboard), so every run is bounded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/entry/entry.h"
#include "console/platform/audio.h"

namespace {

using namespace gd;

constexpr std::size_t kLongestInput = 4096;
constexpr int kHangUp = 1;

void require(bool holds) {
  if (!holds) std::abort();
}

class QuietSpeaker final : public platform::Speaker {
 public:
  void start(platform::StepHandler&) override {}
  void stop() override {}
  void set_divisor(std::uint16_t) override {}
  void close() override {}
};

class NoWaker final : public platform::Waker {
 public:
  void wake() override {}
};

// Just enough of a machine for the entry: a screen in memory, scripted keys or bytes.
class FuzzPlatform final : public platform::Display,
                           public platform::Keyboard,
                           public platform::Streams,
                           public platform::Environment,
                           public platform::Terminal,
                           public platform::Processes {
 public:
  platform::Platform services() {
    return platform::Platform{*this, *this, waker_, *this, *this, *this, *this, speaker_};
  }

  platform::VideoMemory& video() override { return video_; }
  std::optional<platform::Geometry> size() const override { return platform::Geometry{80, 25}; }
  void present() override {}

  void set_hook(platform::KeyHook* hook) override { hook_ = hook; }
  void pump() override {}
  std::optional<platform::PcKey> peek_key() override {
    if (buffer_.empty()) return std::nullopt;
    return buffer_.front();
  }
  std::optional<platform::PcKey> take_key() override {
    if (buffer_.empty()) return std::nullopt;
    const platform::PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
  }
  void discard_keys() override { buffer_.clear(); }
  void wait() override {
    if (batches_.empty()) {
      termination_ = kHangUp;
      return;
    }
    for (const platform::PcKey& key : batches_.front()) deliver(key);
    batches_.pop_front();
  }
  int termination_signal() const override { return termination_; }

  bool stdin_is_console() const override { return stdin_console; }
  bool stdout_is_console() const override { return stdout_console; }
  std::optional<std::uint8_t> read_stdin() override {
    if (next_byte_ >= stdin_bytes.size()) return std::nullopt;
    return stdin_bytes[next_byte_++];
  }
  void write_stdout(std::string_view bytes) override { stdout_size += bytes.size(); }
  int write_printer(std::string_view) override { return 0; }
  void ring_bell() override {}

  const std::vector<std::string>& entries() const override { return environment_; }
  void give_back(bool) override {}
  std::optional<platform::CursorReport> take_back() override { return std::nullopt; }
  int run(const std::string&, const std::vector<std::string>&) override { return 0; }

  void add_batch(std::vector<platform::PcKey> batch) { batches_.push_back(std::move(batch)); }

  bool stdin_console = true;
  bool stdout_console = true;
  std::vector<std::uint8_t> stdin_bytes;
  std::size_t stdout_size = 0;

 private:
  void deliver(platform::PcKey key) {
    platform::KeyEvent event;
    event.buffered = key;
    if (hook_ != nullptr && hook_->consume(event)) return;
    buffer_.push_back(key);
  }

  platform::VideoMemory video_{platform::Geometry{80, 25}};
  QuietSpeaker speaker_;
  NoWaker waker_;
  std::vector<std::string> environment_;
  platform::KeyHook* hook_ = nullptr;
  std::deque<std::vector<platform::PcKey>> batches_;
  std::deque<platform::PcKey> buffer_;
  std::size_t next_byte_ = 0;
  int termination_ = 0;
};

void script_keys(FuzzPlatform& fake, const std::uint8_t* data, std::size_t size,
                 std::size_t batch_size) {
  std::vector<platform::PcKey> batch;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    batch.push_back(platform::PcKey{data[i], data[i + 1]});
    if (batch.size() == batch_size) fake.add_batch(std::exchange(batch, {}));
  }
  if (!batch.empty()) fake.add_batch(std::move(batch));
}

void require_inside_the_screen(const platform::VideoMemory& video) {
  require(video.cursor.row >= 1 && video.cursor.row <= 25);
  require(video.cursor.column >= 1 && video.cursor.column <= 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (size > kLongestInput) return -1;
  const std::uint8_t mode = data[0];
  const bool from_keyboard = (mode & 1) != 0;
  FuzzPlatform fake;
  fake.stdin_console = from_keyboard;
  fake.stdout_console = (mode & 0x10) == 0;
  if (from_keyboard) {
    script_keys(fake, data + 1, size - 1, static_cast<std::size_t>((mode >> 1) & 7) + 1);
  } else {
    fake.stdin_bytes.assign(data + 1, data + size);
  }

  platform::Platform services = fake.services();
  lifecycle::Console console(services);
  console.screen.start();
  console.keys.start();
  console.screen.place_cursor(24, 1);
  try {
    const float value = entry::read_number(console, "Number");
    require(std::isfinite(value));
  } catch (const Ending& ending) {
    switch (ending.kind) {
      case Ending::Kind::error:
        // Only redirected input can run out in the middle of a line.
        require(!from_keyboard && ending.code == error::kInputPastEndOfFile);
        break;
      case Ending::Kind::break_key:
        require(ending.code == error::kBreak);
        break;
      case Ending::Kind::terminated:
        require(from_keyboard);
        break;
      case Ending::Kind::end_program:
        require(false);
    }
  }
  require_inside_the_screen(fake.video());
  return 0;
}
