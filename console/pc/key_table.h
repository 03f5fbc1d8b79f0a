// The PC's keyboard as codes: what a read of a PC BIOS enhanced keyboard gives for each key of
// the US layout (scan code set 1), alone and with Shift, Ctrl or Alt. A terminal's bytes tell
// which key was pressed; this tells what the PC puts into the keyboard buffer for it.
#pragma once

#include <cstdint>

#include "console/pc/keys.h"

namespace gd::pc {

// The keys known by name rather than by the character they type.
// clang-format off
enum class NamedKey : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, left, right, home, end, page_up, page_down, insert, del, centre,
  escape, enter, tab, backspace,
  caps_lock, scroll_lock, num_lock, print_screen, pause,
  left_shift, right_shift, ctrl, alt,
  count
};
// clang-format on

inline constexpr std::uint8_t kNoCode = 0xFF;  // the PC puts nothing into the buffer

struct KeyCode {
  std::uint8_t character = 0;
  std::uint8_t scan = kNoCode;
};

// What the BIOS gives for a key alone and with each modifier; Alt wins over Ctrl, Ctrl over
// Shift, as in the BIOS keyboard handler.
struct NamedKeyCodes {
  KeyId id;
  KeyCode plain, shift, ctrl, alt;
};

const NamedKeyCodes& codes_of(NamedKey key);

// A key of the US layout's main block: its two characters and its scan code.
struct LayoutKey {
  char base;
  char shifted;
  std::uint8_t scan;
};

// The main-block key that types `character` (with Shift or without); none for another.
const LayoutKey* layout_key_of(std::uint32_t character);
// Whether `character` is typed with Shift on the US layout.
bool is_shifted_character(std::uint8_t character);
// The scan code of the keypad key that types `character` with Num Lock on; 0 for another.
std::uint8_t keypad_scan_of(std::uint8_t character);

// Ctrl with a main-block key: the control character of the key's letter or bracket, or of
// the shifted character for - and 6. The null character key is also reached by Ctrl+Space,
// since terminals send both as NUL.
KeyCode ctrl_code_of(const LayoutKey& key);
// Alt with a main-block key: the digit row from 1 to = moves to Alt+1 to Alt+=, Space stays
// a blank.
KeyCode alt_code_of(const LayoutKey& key);

// The base character of the key that Ctrl turns into the C0 code `code` (below 32); 0 for
// the codes with keys of their own (Backspace, Tab, Enter, Esc).
char control_key_base(std::uint8_t code);

}  // namespace gd::pc
