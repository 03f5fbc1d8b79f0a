// Keys as a PC keyboard delivers them, and the hook through which the interruption-key
// handling sees each of them before the keyboard buffer does.
#pragma once

#include <cstdint>
#include <optional>

namespace gd::pc {

// The PC's codes by name; `using namespace pc::key_codes` brings in these alone.
inline namespace key_codes {

// The control characters by name. Ctrl with a letter or with one of @ [ \ ] ^ _ types the
// character's code less 64 (or 96): Ctrl+A is 1, Ctrl+[ is Esc, Ctrl+_ is 31. The screen gives
// 11, 12 and 28 to 31 meanings of their own, which the line editor shares for 11, 28 and 29.
constexpr std::uint8_t control_of(char c) { return static_cast<std::uint8_t>(c & 0x1F); }

inline constexpr std::uint8_t kNul = 0x00;
inline constexpr std::uint8_t kBell = 0x07;
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kCursorHome = 0x0B;   // VT
inline constexpr std::uint8_t kClearScreen = 0x0C;  // FF
inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kCursorRight = 0x1C;  // FS
inline constexpr std::uint8_t kCursorLeft = 0x1D;   // GS
inline constexpr std::uint8_t kCursorUp = 0x1E;     // RS
inline constexpr std::uint8_t kCursorDown = 0x1F;   // US
// DEL: what most terminals send for Backspace, and what a PC gives for Ctrl+Backspace.
inline constexpr std::uint8_t kDelete = 0x7F;

// The character code that the keyboard reading loses: a 253 typed at the keyboard never
// reaches the key poll or the line editor (from redirected input it is an ordinary byte).
inline constexpr std::uint8_t kLostCharacter = 253;
// The character codes with which an enhanced keyboard marks extended keys: 224 for the
// separate (grey) cursor and editing keys, 240 for some of its added combinations.
inline constexpr std::uint8_t kGreyKeyMark = 224;
inline constexpr std::uint8_t kEnhancedKeyMark = 240;

// Scan codes (set 1) of the keys, as the keyboard buffer holds them: a character key with its
// character, an extended key with character 0.
inline constexpr std::uint8_t kScanEscape = 0x01;
inline constexpr std::uint8_t kScan1 = 0x02;
inline constexpr std::uint8_t kScan2 = 0x03;  // also Ctrl+2, the null character key
inline constexpr std::uint8_t kScan3 = 0x04;
inline constexpr std::uint8_t kScan4 = 0x05;
inline constexpr std::uint8_t kScan5 = 0x06;
inline constexpr std::uint8_t kScan6 = 0x07;
inline constexpr std::uint8_t kScan7 = 0x08;
inline constexpr std::uint8_t kScan8 = 0x09;
inline constexpr std::uint8_t kScan9 = 0x0A;
inline constexpr std::uint8_t kScan0 = 0x0B;
inline constexpr std::uint8_t kScanMinus = 0x0C;
inline constexpr std::uint8_t kScanEquals = 0x0D;
inline constexpr std::uint8_t kScanBackspace = 0x0E;
inline constexpr std::uint8_t kScanTab = 0x0F;  // also Shift+Tab
inline constexpr std::uint8_t kScanQ = 0x10;
inline constexpr std::uint8_t kScanW = 0x11;
inline constexpr std::uint8_t kScanE = 0x12;
inline constexpr std::uint8_t kScanR = 0x13;
inline constexpr std::uint8_t kScanT = 0x14;
inline constexpr std::uint8_t kScanY = 0x15;
inline constexpr std::uint8_t kScanU = 0x16;
inline constexpr std::uint8_t kScanI = 0x17;
inline constexpr std::uint8_t kScanO = 0x18;
inline constexpr std::uint8_t kScanP = 0x19;
inline constexpr std::uint8_t kScanLeftBracket = 0x1A;
inline constexpr std::uint8_t kScanRightBracket = 0x1B;
inline constexpr std::uint8_t kScanEnter = 0x1C;
inline constexpr std::uint8_t kScanA = 0x1E;
inline constexpr std::uint8_t kScanS = 0x1F;
inline constexpr std::uint8_t kScanD = 0x20;
inline constexpr std::uint8_t kScanF = 0x21;
inline constexpr std::uint8_t kScanG = 0x22;
inline constexpr std::uint8_t kScanH = 0x23;
inline constexpr std::uint8_t kScanJ = 0x24;
inline constexpr std::uint8_t kScanK = 0x25;
inline constexpr std::uint8_t kScanL = 0x26;
inline constexpr std::uint8_t kScanSemicolon = 0x27;
inline constexpr std::uint8_t kScanQuote = 0x28;
inline constexpr std::uint8_t kScanBackquote = 0x29;
inline constexpr std::uint8_t kScanBackslash = 0x2B;
inline constexpr std::uint8_t kScanZ = 0x2C;
inline constexpr std::uint8_t kScanX = 0x2D;
inline constexpr std::uint8_t kScanC = 0x2E;
inline constexpr std::uint8_t kScanV = 0x2F;
inline constexpr std::uint8_t kScanB = 0x30;
inline constexpr std::uint8_t kScanN = 0x31;
inline constexpr std::uint8_t kScanM = 0x32;
inline constexpr std::uint8_t kScanComma = 0x33;
inline constexpr std::uint8_t kScanPeriod = 0x34;
inline constexpr std::uint8_t kScanSlash = 0x35;  // also the keypad's /
inline constexpr std::uint8_t kScanKeypadStar = 0x37;
inline constexpr std::uint8_t kScanSpace = 0x39;
inline constexpr std::uint8_t kScanF1 = 0x3B;
inline constexpr std::uint8_t kScanF2 = 0x3C;
inline constexpr std::uint8_t kScanF3 = 0x3D;
inline constexpr std::uint8_t kScanF4 = 0x3E;
inline constexpr std::uint8_t kScanF5 = 0x3F;
inline constexpr std::uint8_t kScanF6 = 0x40;
inline constexpr std::uint8_t kScanF7 = 0x41;
inline constexpr std::uint8_t kScanF8 = 0x42;
inline constexpr std::uint8_t kScanF9 = 0x43;
inline constexpr std::uint8_t kScanF10 = 0x44;
// The cursor and editing keys, the keypad's with Num Lock off (7 is Home, 0 Insert, . Delete
// and so on) and the grey keys alike.
inline constexpr std::uint8_t kScanHome = 0x47;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanPageUp = 0x49;
inline constexpr std::uint8_t kScanKeypadMinus = 0x4A;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanCentre = 0x4C;  // the keypad's 5
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanKeypadPlus = 0x4E;
inline constexpr std::uint8_t kScanEnd = 0x4F;
inline constexpr std::uint8_t kScanDown = 0x50;
inline constexpr std::uint8_t kScanPageDown = 0x51;
inline constexpr std::uint8_t kScanInsert = 0x52;
inline constexpr std::uint8_t kScanDelete = 0x53;

// The extended codes the BIOS gives for keys with a modifier.
inline constexpr std::uint8_t kScanShiftF1 = 0x54;
inline constexpr std::uint8_t kScanShiftF2 = 0x55;
inline constexpr std::uint8_t kScanShiftF3 = 0x56;
inline constexpr std::uint8_t kScanShiftF4 = 0x57;
inline constexpr std::uint8_t kScanShiftF5 = 0x58;
inline constexpr std::uint8_t kScanShiftF6 = 0x59;
inline constexpr std::uint8_t kScanShiftF7 = 0x5A;
inline constexpr std::uint8_t kScanShiftF8 = 0x5B;
inline constexpr std::uint8_t kScanShiftF9 = 0x5C;
inline constexpr std::uint8_t kScanShiftF10 = 0x5D;
inline constexpr std::uint8_t kScanCtrlF1 = 0x5E;
inline constexpr std::uint8_t kScanCtrlF2 = 0x5F;
inline constexpr std::uint8_t kScanCtrlF3 = 0x60;
inline constexpr std::uint8_t kScanCtrlF4 = 0x61;
inline constexpr std::uint8_t kScanCtrlF5 = 0x62;
inline constexpr std::uint8_t kScanCtrlF6 = 0x63;
inline constexpr std::uint8_t kScanCtrlF7 = 0x64;
inline constexpr std::uint8_t kScanCtrlF8 = 0x65;
inline constexpr std::uint8_t kScanCtrlF9 = 0x66;
inline constexpr std::uint8_t kScanCtrlF10 = 0x67;
inline constexpr std::uint8_t kScanAltF1 = 0x68;
inline constexpr std::uint8_t kScanAltF2 = 0x69;
inline constexpr std::uint8_t kScanAltF3 = 0x6A;
inline constexpr std::uint8_t kScanAltF4 = 0x6B;
inline constexpr std::uint8_t kScanAltF5 = 0x6C;
inline constexpr std::uint8_t kScanAltF6 = 0x6D;
inline constexpr std::uint8_t kScanAltF7 = 0x6E;
inline constexpr std::uint8_t kScanAltF8 = 0x6F;
inline constexpr std::uint8_t kScanAltF9 = 0x70;
inline constexpr std::uint8_t kScanAltF10 = 0x71;
inline constexpr std::uint8_t kScanCtrlPrintScreen = 0x72;
inline constexpr std::uint8_t kScanCtrlLeft = 0x73;
inline constexpr std::uint8_t kScanCtrlRight = 0x74;
inline constexpr std::uint8_t kScanCtrlEnd = 0x75;
inline constexpr std::uint8_t kScanCtrlPageDown = 0x76;
inline constexpr std::uint8_t kScanCtrlHome = 0x77;
inline constexpr std::uint8_t kScanAlt1 = 0x78;
inline constexpr std::uint8_t kScanAlt2 = 0x79;
inline constexpr std::uint8_t kScanAlt3 = 0x7A;
inline constexpr std::uint8_t kScanAlt4 = 0x7B;
inline constexpr std::uint8_t kScanAlt5 = 0x7C;
inline constexpr std::uint8_t kScanAlt6 = 0x7D;
inline constexpr std::uint8_t kScanAlt7 = 0x7E;
inline constexpr std::uint8_t kScanAlt8 = 0x7F;
inline constexpr std::uint8_t kScanAlt9 = 0x80;
inline constexpr std::uint8_t kScanAlt0 = 0x81;
inline constexpr std::uint8_t kScanAltMinus = 0x82;
inline constexpr std::uint8_t kScanAltEquals = 0x83;
inline constexpr std::uint8_t kScanCtrlPageUp = 0x84;
inline constexpr std::uint8_t kScanF11 = 0x85;
inline constexpr std::uint8_t kScanF12 = 0x86;
inline constexpr std::uint8_t kScanShiftF11 = 0x87;
inline constexpr std::uint8_t kScanShiftF12 = 0x88;
inline constexpr std::uint8_t kScanCtrlF11 = 0x89;
inline constexpr std::uint8_t kScanCtrlF12 = 0x8A;
inline constexpr std::uint8_t kScanAltF11 = 0x8B;
inline constexpr std::uint8_t kScanAltF12 = 0x8C;
// The enhanced keyboard's added combinations, which the key poll does not report.
inline constexpr std::uint8_t kScanCtrlUp = 0x8D;
inline constexpr std::uint8_t kScanCtrlCentre = 0x8F;
inline constexpr std::uint8_t kScanCtrlDown = 0x91;
inline constexpr std::uint8_t kScanCtrlInsert = 0x92;
inline constexpr std::uint8_t kScanCtrlDelete = 0x93;
inline constexpr std::uint8_t kScanCtrlTab = 0x94;
inline constexpr std::uint8_t kScanAltHome = 0x97;
inline constexpr std::uint8_t kScanAltUp = 0x98;
inline constexpr std::uint8_t kScanAltPageUp = 0x99;
inline constexpr std::uint8_t kScanAltLeft = 0x9B;
inline constexpr std::uint8_t kScanAltRight = 0x9D;
inline constexpr std::uint8_t kScanAltEnd = 0x9F;
inline constexpr std::uint8_t kScanAltDown = 0xA0;
inline constexpr std::uint8_t kScanAltPageDown = 0xA1;
inline constexpr std::uint8_t kScanAltInsert = 0xA2;
inline constexpr std::uint8_t kScanAltDelete = 0xA3;
inline constexpr std::uint8_t kScanAltTab = 0xA5;

}  // namespace key_codes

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
// Built with designated initializers, in this order; the modifiers are always Shift, Ctrl, Alt.
struct KeyEvent {
  KeyId id = KeyId::other;
  bool release = false;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  std::optional<PcKey> buffered = std::nullopt;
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

}  // namespace gd::pc
