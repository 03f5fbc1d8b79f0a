// The key sequences of the terminals the key decoder knows, terminal by terminal: the key that
// each final byte or number names in xterm's, rxvt's, the Linux console's and kitty's
// sequences, and the keys a terminal description names. The grammar that reads the sequences,
// and the modifiers and event types they carry, is the decoder's.
#pragma once

#include <optional>
#include <string_view>

#include "console/pc/key_table.h"
#include "console/terminal/key_decoder.h"

namespace gd::terminal {

// CSI 1;m X and SS3 X.
std::optional<pc::NamedKey> letter_key(char final);
// rxvt's arrows: CSI a-d with Shift, SS3 a-d with Ctrl.
std::optional<pc::NamedKey> rxvt_arrow(char final);
// The Linux console's F1-F5: CSI [ A..E.
std::optional<pc::NamedKey> linux_function_key(char final);
// CSI n ~ (with xterm's ;m, or rxvt's $ ^ @ in place of ~).
std::optional<pc::NamedKey> tilde_key(long number);
// The VT220's F13 to F20, which the Linux console and rxvt send for Shift+F3 to Shift+F10:
// the key without its Shift.
std::optional<pc::NamedKey> shifted_function_key(long number);
// kitty's functional keys sent as CSI code u.
std::optional<pc::NamedKey> kitty_named_key(long number);

// kitty's keypad text keys KP_0 (57399) to KP_ADD (57413), with Num Lock on.
inline constexpr long kKittyKeypadFirst = 57399;
inline constexpr std::string_view kKittyKeypadCharacters = "0123456789./*-+";

inline constexpr long kPasteStart = 200;
inline constexpr long kPasteEnd = 201;
inline constexpr long kXtermOtherKey = 27;  // xterm's modifyOtherKeys: CSI 27;m;code~

// A key that a terminal description names (terminfo's kf1 and so on), as a PC key.
struct NamedTerminalKey {
  pc::NamedKey name;
  bool shift = false;  // kcbt, Shift+Tab
};
std::optional<NamedTerminalKey> named_key_of(TerminalKey key);

}  // namespace gd::terminal
