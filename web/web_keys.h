// The browser's keys as a terminal would send them. A key press in the page comes as a
// KeyboardEvent: the physical key (`code`, US layout names such as "KeyA" or "Numpad7"), the
// character the user's layout gives (`key`), and the modifier and lock states. Each is written
// as the kitty keyboard protocol's sequence for that key, the character as its associated
// text, so the key decoder gives it the PC codes it gives a terminal's key.
#pragma once

#include <string>
#include <string_view>

namespace gd::web {

struct BrowserKey {
  enum class Type { press, repeat, release };
  std::string_view code;  // KeyboardEvent.code; empty for text the page typed itself
  std::string_view key;   // KeyboardEvent.key: a character, a key name, or empty if unknown
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
  Type type = Type::press;
  bool alt_graph = false;  // AltGr, which some systems also report as Ctrl and Alt
};

// The sequence CSI number ; modifiers : event [; text] final; empty for a key the table does
// not know, which the page then ignores as the terminal ignores keys it cannot send.
//
// The character comes from the layout: a key with a character (AltGr's included) types it.
// Ctrl and Alt chords have no text, so they are keys by position on the US layout, except
// that a letter stays the letter the layout shows, as a PC's keyboard driver has it. So
// Ctrl+4, Ctrl+5 and Ctrl+6 of the digit row are Break, Pause and the print echo on every
// layout. Alt+T stands for Ctrl+T, which browsers keep for a new tab.
std::string kitty_sequence_of(const BrowserKey& key);

}  // namespace gd::web
