/*
 * Holds constant tables for a US keyboard and answers lookups on them. Keys with names go through
 * codes_of, which has all four modifier variants ready. Characters go through layout_key_of first,
 * and the entry found can then be handed to ctrl_code_of or alt_code_of, which work out the code
 * from its characters or scan code. Going the other way, control_key_base leads from a control
 * code back to a base character that layout_key_of can find. The tables never change, so the calls
 * need no order.
 */
#include "console/pc/key_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace gd::pc {
namespace {

constexpr KeyCode extended(std::uint8_t scan) { return {0, scan}; }
// The defaults do the work here: a fresh KeyCode has kNoCode as its scan.
constexpr KeyCode none() { return {}; }

// Good for index 0 to 9 only, because the four runs of scan codes are unbroken just from F1 to
// F10. Index 4, which is F5, gives 0x3F, 0x58, 0x62 and 0x6C. F11 and F12 lie elsewhere and have
// rows written out.
constexpr NamedKeyCodes function_key(std::uint8_t index) {
  return {KeyId::other, extended(kScanF1 + index), extended(kScanShiftF1 + index),
          extended(kScanCtrlF1 + index), extended(kScanAltF1 + index)};
}

constexpr NamedKeyCodes cursor_key(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
  // Shift with a grey cursor key gives the plain key on an enhanced keyboard.
  return {KeyId::other, extended(plain), extended(plain), extended(ctrl), extended(alt)};
}

constexpr NamedKeyCodes silent_key(KeyId id) { return {id, none(), none(), none(), none()}; }

// clang-format off
constexpr std::array<NamedKeyCodes, static_cast<std::size_t>(NamedKey::count)> kNamedKeys{{
    function_key(0), function_key(1), function_key(2), function_key(3), function_key(4),
    function_key(5), function_key(6), function_key(7), function_key(8), function_key(9),
    {KeyId::other, extended(kScanF11), extended(kScanShiftF11), extended(kScanCtrlF11),
     extended(kScanAltF11)},
    {KeyId::other, extended(kScanF12), extended(kScanShiftF12), extended(kScanCtrlF12),
     extended(kScanAltF12)},
    cursor_key(kScanUp, kScanCtrlUp, kScanAltUp),
    cursor_key(kScanDown, kScanCtrlDown, kScanAltDown),
    cursor_key(kScanLeft, kScanCtrlLeft, kScanAltLeft),
    cursor_key(kScanRight, kScanCtrlRight, kScanAltRight),
    cursor_key(kScanHome, kScanCtrlHome, kScanAltHome),
    cursor_key(kScanEnd, kScanCtrlEnd, kScanAltEnd),
    cursor_key(kScanPageUp, kScanCtrlPageUp, kScanAltPageUp),
    cursor_key(kScanPageDown, kScanCtrlPageDown, kScanAltPageDown),
    {KeyId::insert, extended(kScanInsert), extended(kScanInsert), extended(kScanCtrlInsert),
     extended(kScanAltInsert)},
    cursor_key(kScanDelete, kScanCtrlDelete, kScanAltDelete),
    {KeyId::other, extended(kScanCentre), extended(kScanCentre), extended(kScanCtrlCentre),
     none()},
    {KeyId::other, {kEscape, kScanEscape}, {kEscape, kScanEscape}, {kEscape, kScanEscape},
     extended(kScanEscape)},
    {KeyId::other, {kCarriageReturn, kScanEnter}, {kCarriageReturn, kScanEnter},
     {kLineFeed, kScanEnter}, extended(kScanEnter)},
    {KeyId::other, {kTab, kScanTab}, extended(kScanTab), extended(kScanCtrlTab),
     extended(kScanAltTab)},
    {KeyId::other, {kBackspace, kScanBackspace}, {kBackspace, kScanBackspace},
     {kDelete, kScanBackspace}, extended(kScanBackspace)},
    silent_key(KeyId::caps_lock),
    silent_key(KeyId::scroll_lock),
    silent_key(KeyId::num_lock),
    {KeyId::print_screen, none(), none(), extended(kScanCtrlPrintScreen), none()},
    silent_key(KeyId::pause),
    silent_key(KeyId::left_shift),
    silent_key(KeyId::right_shift),
    silent_key(KeyId::ctrl),
    silent_key(KeyId::alt),
}};
// clang-format on

// clang-format off
constexpr std::array<LayoutKey, 48> kLayout{{
    {'`', '~', kScanBackquote}, {'1', '!', kScan1}, {'2', '@', kScan2}, {'3', '#', kScan3},
    {'4', '$', kScan4}, {'5', '%', kScan5}, {'6', '^', kScan6}, {'7', '&', kScan7},
    {'8', '*', kScan8}, {'9', '(', kScan9}, {'0', ')', kScan0}, {'-', '_', kScanMinus},
    {'=', '+', kScanEquals},
    {'q', 'Q', kScanQ}, {'w', 'W', kScanW}, {'e', 'E', kScanE}, {'r', 'R', kScanR},
    {'t', 'T', kScanT}, {'y', 'Y', kScanY}, {'u', 'U', kScanU}, {'i', 'I', kScanI},
    {'o', 'O', kScanO}, {'p', 'P', kScanP}, {'[', '{', kScanLeftBracket},
    {']', '}', kScanRightBracket}, {'\\', '|', kScanBackslash},
    {'a', 'A', kScanA}, {'s', 'S', kScanS}, {'d', 'D', kScanD}, {'f', 'F', kScanF},
    {'g', 'G', kScanG}, {'h', 'H', kScanH}, {'j', 'J', kScanJ}, {'k', 'K', kScanK},
    {'l', 'L', kScanL}, {';', ':', kScanSemicolon}, {'\'', '"', kScanQuote},
    {'z', 'Z', kScanZ}, {'x', 'X', kScanX}, {'c', 'C', kScanC}, {'v', 'V', kScanV},
    {'b', 'B', kScanB}, {'n', 'N', kScanN}, {'m', 'M', kScanM}, {',', '<', kScanComma},
    {'.', '>', kScanPeriod}, {'/', '?', kScanSlash}, {' ', ' ', kScanSpace},
}};
// clang-format on

// The keypad's characters (Num Lock on) and the scan codes of their keys, which its digits and
// its point share with the cursor keys they are with Num Lock off.
struct KeypadKey {
  char character;
  std::uint8_t scan;
};

// clang-format off
constexpr std::array<KeypadKey, 15> kKeypad{{
    {'0', kScanInsert},     {'1', kScanEnd},       {'2', kScanDown},  {'3', kScanPageDown},
    {'4', kScanLeft},       {'5', kScanCentre},    {'6', kScanRight}, {'7', kScanHome},
    {'8', kScanUp},         {'9', kScanPageUp},    {'.', kScanDelete}, {'/', kScanSlash},
    {'*', kScanKeypadStar}, {'-', kScanKeypadMinus}, {'+', kScanKeypadPlus},
}};
// clang-format on

// The base character of the key that Ctrl turns into each C0 code (see control_key_base).
// clang-format off
constexpr std::array<char, 32> kControlKeyBase{
    '2', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0,   0,    'j', 'k', 'l', 0,   'n', 'o',
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y',  'z', 0,   '\\', ']', '6', '-',
};
// clang-format on

}  // namespace

// The enumerator is the row number, so kNamedKeys must follow the order of NamedKey exactly. The
// index is unchecked: NamedKey::count would read past the end.
const NamedKeyCodes& codes_of(NamedKey key) { return kNamedKeys[static_cast<std::size_t>(key)]; }

// A linear search that returns a pointer into the constant table, valid for the whole run.
// Characters outside the table, such as Tab or a non-ASCII one, give null.
const LayoutKey* layout_key_of(std::uint32_t character) {
  const auto found = std::find_if(kLayout.begin(), kLayout.end(), [&](const LayoutKey& key) {
    return static_cast<unsigned char>(key.base) == character ||
           static_cast<unsigned char>(key.shifted) == character;
  });
  return found == kLayout.end() ? nullptr : &*found;
}

bool is_shifted_character(std::uint8_t character) {
  const LayoutKey* key = layout_key_of(character);
  // Space has the same character in both places and so does not count as shifted.
  return key != nullptr && key->base != key->shifted &&
         static_cast<unsigned char>(key->shifted) == character;
}

// '7' gives 0x47, the Home key's code. 0 can stand for no match because no keypad entry has that
// scan code.
std::uint8_t keypad_scan_of(std::uint8_t character) {
  for (const KeypadKey& key : kKeypad) {
    if (static_cast<unsigned char>(key.character) == character) return key.scan;
  }
  return 0;
}

KeyCode ctrl_code_of(const LayoutKey& key) {
  if (key.base >= 'a' && key.base <= 'z') return {control_of(key.base), key.scan};
  switch (key.base) {
    case '[':
    case ']':
    case '\\': return {control_of(key.base), key.scan};
    // The base characters would give the wrong codes here: '-' masked to five bits is 13, Enter's
    // code, while '_' gives the wanted 31. Likewise '^' gives 30 for the 6 key.
    case '-':
    case '6': return {control_of(key.shifted), key.scan};
    case '2':
    case ' ': return extended(kScan2);
    default: return none();
  }
}

KeyCode alt_code_of(const LayoutKey& key) {
  // The scan codes from 1 to = run without a gap, as do their Alt codes, so one offset serves: 5
  // is 0x06 and becomes 0x7C. Left unmoved, Alt+2 would come out as 0x03, the null character key.
  if (key.scan >= kScan1 && key.scan <= kScanEquals) {
    return extended(key.scan - kScan1 + kScanAlt1);
  }
  if (key.scan == kScanSpace) return {' ', kScanSpace};
  return extended(key.scan);
}

// There is no range check: a code of 32 or more reads past the table. Code 30 gives '6', from
// which layout_key_of and ctrl_code_of lead back to 30.
char control_key_base(std::uint8_t code) { return kControlKeyBase[code]; }

}  // namespace gd::pc
