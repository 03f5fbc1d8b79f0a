// The browser's keys as a terminal would send them. A key press in the page comes as a
// KeyboardEvent: the physical key (`code`, US layout names such as "KeyA" or "Numpad7") with
// the modifier and lock states. Each is written as the kitty keyboard protocol's sequence for
// that key, so the key decoder gives it the PC codes it gives a terminal's key.
#pragma once

#include <string>
#include <string_view>

namespace gd::platform {

struct BrowserKey {
  enum class Type { press, repeat, release };
  std::string_view code;  // KeyboardEvent.code
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
  Type type = Type::press;
};

// The sequence CSI number ; modifiers : event final; empty for a key the table does not know,
// which the page then ignores as the terminal ignores keys it cannot send.
std::string kitty_sequence_of(const BrowserKey& key);

}  // namespace gd::platform
