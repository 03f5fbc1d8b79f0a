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
#include <string>
#include <utility>
#include <vector>

#include "console/entry/entry.h"
#include "tests/support/fake_platform.h"

namespace {

using namespace gd;

constexpr std::size_t kLongestInput = 4096;

void require(bool holds) {
  if (!holds) std::abort();
}

void script_keys(test::FakePlatform& fake, const std::uint8_t* data, std::size_t size,
                 std::size_t batch_size) {
  std::vector<pc::KeyEvent> batch;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    batch.push_back(test::press(data[i], data[i + 1]));
    if (batch.size() == batch_size) fake.then_keys(std::exchange(batch, {}));
  }
  if (!batch.empty()) fake.then_keys(batch);
}

void require_inside_the_screen(const pc::VideoMemory& video) {
  require(video.cursor.row >= 1 && video.cursor.row <= 25);
  require(video.cursor.column >= 1 && video.cursor.column <= 80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (size > kLongestInput) return -1;
  const std::uint8_t mode = data[0];
  const bool from_keyboard = (mode & 1) != 0;
  test::FakePlatform fake;
  fake.stdin_console = from_keyboard;
  fake.stdout_console = (mode & 0x10) == 0;
  if (from_keyboard) {
    script_keys(fake, data + 1, size - 1, static_cast<std::size_t>((mode >> 1) & 7) + 1);
  } else {
    fake.stdin_bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  }

  platform::Platform services = fake.services();
  console::Console console(services);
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
      case Ending::Kind::break_key: require(ending.code == error::kBreak); break;
      case Ending::Kind::terminated: require(from_keyboard); break;
      case Ending::Kind::end_program: require(false);
    }
  }
  require_inside_the_screen(fake.video());
  return 0;
}
