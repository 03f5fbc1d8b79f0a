// The key poll and the keyboard reading that the line editor shares with it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/platform/platform.h"

namespace gd::keyboard {

// Empty (no key), one character code, or the byte 0 followed by a scan code.
using KeyText = std::string;

// Whether `key` is an extended key: character code 0, or 224 and 240 from the enhanced keyboard.
bool is_extended(pc::PcKey key);
// Whether the key poll reports an extended key with this scan code.
bool is_reported_scan(std::uint8_t scan);

class KeyReader {
 public:
  KeyReader(platform::Keyboard& keyboard, platform::Streams& streams);

  // Records whether standard input is the console.
  void start();
  // The interruption check to make while waiting; installed by the lifecycle.
  void set_interruption_check(std::function<void()> check) { check_ = std::move(check); }

  // One waiting key as its key text, without waiting. With redirected standard input, one
  // byte of it; at its end the program ends.
  KeyText poll_key();

  void check_interrupt_keys() const {
    if (check_) check_();
  }
  bool input_redirected() const { return input_redirected_; }
  // The next key of the keyboard buffer, taken out; none when none waits.
  std::optional<pc::PcKey> take_key();
  bool key_waiting();
  // One byte of redirected standard input; none at its end. A Break key that comes while the
  // read waits is taken by the interruption check, which ends the program.
  std::optional<std::uint8_t> read_byte();
  // Whether the last byte read_byte gave was a carriage return, whoever asked for it: a line
  // feed right after one is the second half of a DOS line end, even when the key wait took
  // the carriage return.
  bool after_carriage_return() const { return after_carriage_return_; }
  // Blocks until a key may have come (or anything else that a waiting step looks at). A key
  // that the checks since the last look took in is already in the buffer, and the terminal
  // would not wake the wait for it: then it returns at once.
  void wait() {
    if (!keyboard_.peek_key()) keyboard_.wait();
  }
  void discard_keys();

 private:
  platform::Keyboard& keyboard_;
  platform::Streams& streams_;
  std::function<void()> check_;
  bool input_redirected_ = false;
  bool after_carriage_return_ = false;
};

}  // namespace gd::keyboard
