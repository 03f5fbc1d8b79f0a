// Keys as a PC keyboard delivers them, and the hook through which the interruption-key
// handling sees each of them before the keyboard buffer does.
#pragma once

#include <cstdint>
#include <optional>

namespace gd::platform {

// A key as the keyboard buffer holds it. A character code of 0 marks an extended key, whose
// meaning is in the scan code.
struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The keys that the interruption-key handling tells apart; every other key is `other`.
enum class KeyId : std::uint8_t {
  other,
  scroll_lock,
  num_lock,
  print_screen,
  pause,
  insert,
  caps_lock,
  alt,
  ctrl,
  left_shift,
  right_shift,
};

// One press or release of a key, with the modifier state at that moment. `buffered` is what
// the system's own keyboard handling puts into the keyboard buffer when the key is passed on;
// keys that never enter the buffer (modifiers and lock keys alone, releases) have none.
struct KeyEvent {
  KeyId id = KeyId::other;
  bool release = false;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  std::optional<PcKey> buffered;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Interrupt-key handling sees every key press and release before the keyboard buffer does.
class KeyHook {
 public:
  virtual ~KeyHook() = default;
  // True when the key is consumed; otherwise it goes on into the keyboard buffer.
  virtual bool consume(const KeyEvent& event) = 0;
  // True while an event raised by a key waits for the interruption check; the keys that came
  // after that key wait with it.
  virtual bool check_due() const { return false; }
};

}  // namespace gd::platform
