// The page's keys: KeyboardEvent.code and .key with the modifiers and locks, through the kitty
// sequence and the key decoder, to the PC key a PC keyboard gives; on the US layout, and on
// the French and German ones, whose characters lie elsewhere.

#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "web/web_keys.h"

namespace gd::pc {

// In key_decoder_test.cpp.
void PrintTo(const KeyEvent& event, std::ostream* os);

}  // namespace gd::pc

namespace gd::web {
namespace {

using Type = BrowserKey::Type;

// Modifiers and locks as letters: "s" Shift, "c" Ctrl, "a" Alt, "C" Caps Lock, "N" Num Lock,
// "G" AltGr. Without `key` the event says only where the key is.
BrowserKey browser(std::string_view code, std::string_view mods = "", Type type = Type::press,
                   std::string_view key = "") {
  // The search is case-sensitive, which keeps "c" for Ctrl apart from "C" for Caps Lock; the order
  // of the letters does not matter, so "sC" is Shift with Caps Lock.
  const auto has = [&](char letter) { return mods.find(letter) != std::string_view::npos; };
  // The values are matched to the fields by position. Most are plain bools, so a changed field
  // order in BrowserKey would still compile and quietly swap modifiers.
  return BrowserKey{code, key, has('s'), has('c'), has('a'), has('C'), has('N'), type, has('G')};
}
// A press that also carries what the layout typed. The key comes before the modifiers here, the
// other way round from `browser`: typed("KeyQ", "a", "c") is Ctrl with the key at the US Q that
// types "a".
BrowserKey typed(std::string_view code, std::string_view key, std::string_view mods = "") {
  return browser(code, mods, Type::press, key);
}

// Reads just "s", "c" and "a". The locks have no flag in the expected event and show through the
// character instead: KeyA with Caps Lock expects 'A' with no modifier set. A nullopt `buffered`
// expects a key that yields no character and scan code.
pc::KeyEvent event(pc::KeyId id, std::string_view mods, std::optional<pc::PcKey> buffered,
                   bool release = false) {
  const auto has = [&](char letter) { return mods.find(letter) != std::string_view::npos; };
  return pc::KeyEvent{.id = id,
                      .release = release,
                      .shift = has('s'),
                      .ctrl = has('c'),
                      .alt = has('a'),
                      .buffered = buffered};
}
// For keys without an identity of their own. Insert, the locks and the modifiers have a KeyId, so
// their rows call `event` directly.
pc::KeyEvent key(std::uint8_t character, std::uint8_t scan, std::string_view mods = "") {
  return event(pc::KeyId::other, mods, pc::PcKey{character, scan});
}
// An extended key has character 0, and the scan code alone tells which key it is.
pc::KeyEvent ext(std::uint8_t scan, std::string_view mods = "") { return key(0, scan, mods); }

// Runs both halves in a row, the page's encoder and then the terminal's decoder, so a row fails if
// the two disagree about the sequence. The decoder is new for each call, and no state carries over
// from one row to the next.
std::vector<terminal::Decoded> decoded(const BrowserKey& pressed) {
  const std::string sequence = kitty_sequence_of(pressed);
  std::vector<terminal::Decoded> out;
  terminal::KeyDecoder decoder;
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(sequence.data()), sequence.size()),
               out);
  // A decoder still pending is waiting for more bytes, and the event would be missing from `out`.
  // The message drops the leading ESC to stay printable.
  EXPECT_FALSE(decoder.pending()) << "the sequence was not whole: " << sequence.substr(1);
  return out;
}

struct Case {
  BrowserKey pressed;
  pc::KeyEvent expected;
};

// Each row must give exactly one decoded item, and that item must be a key event equal to the
// expected one.
void expect_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    // substr(1) cuts off the ESC, and it throws on an empty string. Rows passed here must
    // therefore produce a sequence; codes that give none are checked in a test of their own.
    SCOPED_TRACE(std::string(c.pressed.code) + " " + kitty_sequence_of(c.pressed).substr(1));
    const std::vector<terminal::Decoded> out = decoded(c.pressed);
    // An ASSERT, since out[0] is read next. It returns from this helper, so a failure here also
    // leaves the rows after it unchecked.
    ASSERT_EQ(out.size(), 1u);
    // Checked first because std::get throws when the variant holds something else.
    ASSERT_TRUE(std::holds_alternative<pc::KeyEvent>(out[0]));
    EXPECT_EQ(std::get<pc::KeyEvent>(out[0]), c.expected);
  }
}

// For letters Shift and Caps Lock cancel out: "sC" gives 'a', though the event still reports
// Shift. A repeat gives the same event as a press, while a release gives no character and no scan
// code.
TEST(WebKeys, TextKeysFollowTheUsLayoutShiftAndCapsLock) {
  const Case cases[] = {
      {browser("KeyA"), key('a', 0x1E)},
      {browser("KeyA", "s"), key('A', 0x1E, "s")},
      {browser("KeyA", "C"), key('A', 0x1E)},
      {browser("KeyA", "sC"), key('a', 0x1E, "s")},
      {browser("KeyZ"), key('z', 0x2C)},
      {browser("Digit1"), key('1', 0x02)},
      {browser("Digit1", "s"), key('!', 0x02, "s")},
      {browser("Digit1", "C"), key('1', 0x02)},  // Caps Lock leaves the digits alone
      {browser("Quote", "s"), key('"', 0x28, "s")},
      {browser("Backquote", "s"), key('~', 0x29, "s")},
      {browser("Slash"), key('/', 0x35)},
      {browser("Space"), key(' ', 0x39)},
      {browser("KeyA", "", Type::repeat), key('a', 0x1E)},
      {browser("KeyA", "", Type::release), event(pc::KeyId::other, "", std::nullopt, true)},
  };
  expect_cases(cases);
}

// Ctrl keeps the low five bits of the letter: 'K' is 0x4B, and 0x4B & 0x1F is 0x0B. Alt clears the
// character; a letter keeps its scan code, but a digit gets another, so Alt+1 is 0x78 where a
// plain 1 is 0x02.
TEST(WebKeys, CtrlAndAltGiveTheBiosCodes) {
  const Case cases[] = {
      {browser("KeyA", "c"), key(0x01, 0x1E, "c")},
      {browser("KeyK", "c"), key(0x0B, 0x25, "c")},
      {browser("KeyA", "a"), ext(0x1E, "a")},
      {browser("Digit1", "a"), ext(0x78, "a")},
      {browser("Minus", "c"), key(0x1F, 0x0C, "c")},
      {browser("BracketLeft", "c"), key(0x1B, 0x1A, "c")},
  };
  expect_cases(cases);
}

// F1 to F10 run on from 0x3B, so F4 is 0x3B + 3 = 0x3E. F11 does not continue that run and has
// 0x85. A modifier changes the scan code of function and cursor keys: Left is 0x73 with Ctrl, and
// F3 is 0x56 with Shift.
TEST(WebKeys, FunctionCursorAndEditingKeys) {
  const Case cases[] = {
      {browser("F1"), ext(0x3B)},
      {browser("F4"), ext(0x3E)},
      {browser("F5"), ext(0x3F)},
      {browser("F10"), ext(0x44)},
      {browser("F3", "s"), ext(0x56, "s")},
      {browser("F10", "a"), ext(0x71, "a")},
      {browser("F11"), ext(0x85)},
      {browser("F12", "c"), ext(0x8A, "c")},
      {browser("ArrowUp"), ext(0x48)},
      {browser("ArrowDown"), ext(0x50)},
      {browser("ArrowLeft", "c"), ext(0x73, "c")},
      {browser("ArrowRight", "c"), ext(0x74, "c")},
      {browser("Home"), ext(0x47)},
      {browser("End", "c"), ext(0x75, "c")},
      {browser("PageUp"), ext(0x49)},
      {browser("PageDown"), ext(0x51)},
      {browser("Delete"), ext(0x53)},
      {browser("Insert"), event(pc::KeyId::insert, "", pc::PcKey{0, 0x52})},
      {browser("Enter"), key(0x0D, 0x1C)},
      {browser("Enter", "c"), key(0x0A, 0x1C, "c")},
      {browser("NumpadEnter"), key(0x0D, 0x1C)},
      {browser("Escape"), key(0x1B, 0x01)},
      {browser("Backspace"), key(0x08, 0x0E)},
      {browser("Tab"), key(0x09, 0x0F)},
      {browser("Tab", "s"), ext(0x0F, "s")},
  };
  expect_cases(cases);
}

// Num Lock changes the character, not the scan code: Numpad7 is 0x47 either way, with '7' or with
// 0. Numpad0 also changes its identity, being KeyId::insert without the lock and KeyId::other with
// it.
TEST(WebKeys, TheKeypadFollowsNumLock) {
  const Case cases[] = {
      {browser("Numpad7", "N"), key('7', 0x47)},
      {browser("Numpad7"), ext(0x47)},  // Home
      {browser("Numpad0", "N"), key('0', 0x52)},
      {browser("Numpad0"), event(pc::KeyId::insert, "", pc::PcKey{0, 0x52})},
      {browser("Numpad5"), ext(0x4C)},  // the centre key
      {browser("NumpadDecimal", "N"), key('.', 0x53)},
      {browser("NumpadDecimal"), ext(0x53)},  // Del
      {browser("NumpadAdd", "N"), key('+', 0x4E)},
      {browser("NumpadMultiply"), key('*', 0x37)},
  };
  expect_cases(cases);
}

// Several chords must arrive as one and the same event: Ctrl with Pause, Scroll Lock or Backslash
// is a Ctrl+Scroll Lock, and Ctrl with Num Lock or BracketRight is a Ctrl+Num Lock. Pause without
// Ctrl keeps its own identity. Ctrl+Print Screen has both an identity and a buffered code.
TEST(WebKeys, TheInterruptionKeysAndTheirChords) {
  const Case cases[] = {
      {browser("Pause", "c"), event(pc::KeyId::scroll_lock, "c", std::nullopt)},  // Break
      {browser("ScrollLock", "c"), event(pc::KeyId::scroll_lock, "c", std::nullopt)},
      {browser("Backslash", "c"), event(pc::KeyId::scroll_lock, "c", std::nullopt)},
      {browser("NumLock", "c"), event(pc::KeyId::num_lock, "c", std::nullopt)},
      {browser("BracketRight", "c"), event(pc::KeyId::num_lock, "c", std::nullopt)},
      {browser("PrintScreen", "c"), event(pc::KeyId::print_screen, "c", pc::PcKey{0, 0x72})},
      {browser("Digit6", "sc"), event(pc::KeyId::print_screen, "sc", pc::PcKey{0, 0x72})},
      {browser("Pause"), event(pc::KeyId::pause, "", std::nullopt)},
      {browser("Pause", "", Type::release), event(pc::KeyId::pause, "", std::nullopt, true)},
      {browser("NumLock", "c", Type::release), event(pc::KeyId::num_lock, "c", std::nullopt, true)},
  };
  expect_cases(cases);
}

// None of these keys buffers anything. The two Shift keys stay distinct, while left and right Ctrl
// share one identity, as do left and right Alt. Pressing a modifier reports its own flag as set;
// the release of Shift reports it cleared.
TEST(WebKeys, ModifierAndLockKeysAlone) {
  const Case cases[] = {
      {browser("ShiftLeft", "s"), event(pc::KeyId::left_shift, "s", std::nullopt)},
      {browser("ShiftRight", "s"), event(pc::KeyId::right_shift, "s", std::nullopt)},
      {browser("ControlLeft", "c"), event(pc::KeyId::ctrl, "c", std::nullopt)},
      {browser("ControlRight", "c"), event(pc::KeyId::ctrl, "c", std::nullopt)},
      {browser("AltLeft", "a"), event(pc::KeyId::alt, "a", std::nullopt)},
      {browser("AltRight", "a"), event(pc::KeyId::alt, "a", std::nullopt)},
      {browser("CapsLock", "C"), event(pc::KeyId::caps_lock, "", std::nullopt)},
      {browser("ScrollLock"), event(pc::KeyId::scroll_lock, "", std::nullopt)},
      {browser("ShiftLeft", "", Type::release),
       event(pc::KeyId::left_shift, "", std::nullopt, true)},
  };
  expect_cases(cases);
}

// Near misses count as unknown too: "keya" has the wrong case, "Key" lacks its letter, "KeyAA" has
// one too many. Holding Shift, Ctrl and Alt must not turn an unknown code into a chord.
TEST(WebKeys, CodesTheTableDoesNotKnowGiveNothing) {
  for (const std::string_view code : {"", "Lang1", "MetaLeft", "IntlBackslash", "keya", "Key",
                                      "KeyAA", "F13", "Numpad", "ContextMenu", "Fn"}) {
    SCOPED_TRACE(std::string(code));
    EXPECT_EQ(kitty_sequence_of(browser(code, "sca")), "");
  }
  // A dead key and an input method's key compose what a later key types.
  for (const std::string_view key : {"Dead", "Process", "Unidentified"}) {
    SCOPED_TRACE(std::string(key));
    // Backquote is a code the table knows, so the empty result comes from the key's value alone.
    EXPECT_EQ(kitty_sequence_of(typed("Backquote", key)), "");
  }
}

// The scan code follows the character to its place on the US layout, not the key pressed: "-"
// typed at Slash gives 0x0C, not 0x35. A character without a US key, such as sharp s, gets its
// code page 437 code and scan code 0. IntlBackslash gives nothing by its code alone but works once
// the page names its character. With AltGr, Ctrl and Alt are dropped from the event, as the "caG"
// row shows.
TEST(WebKeys, TheLayoutTypesItsOwnCharacters) {
  const Case cases[] = {
      // French AZERTY: the digits are shifted, A and Q swapped.
      {typed("Digit1", "&"), key('&', 0x08)},
      {typed("Digit1", "1", "s"), key('1', 0x02, "s")},
      {typed("Digit2", "2", "s"), key('2', 0x03, "s")},
      {typed("KeyA", "q"), key('q', 0x10)},
      {typed("KeyQ", "A", "s"), key('A', 0x1E, "s")},
      {typed("Semicolon", "m"), key('m', 0x32)},
      // German: Y and Z swapped, the minus where the US slash is, AltGr for the brackets.
      {typed("Slash", "-"), key('-', 0x0C)},
      {typed("KeyZ", "y"), key('y', 0x15)},
      {typed("Digit9", "]", "caG"), key(']', 0x1B)},
      {typed("Digit8", "[", "G"), key('[', 0x1A)},
      {typed("Minus", "\xC3\x9F"), key(0xE1, 0)},  // sharp s
      {typed("IntlBackslash", "<"), key('<', 0x33)},
      // Text the page types itself, from a paste or its keypad.
      {typed("", "7"), key('7', 0x08)},
      {typed("", "\xC3\xA9"), key(0x82, 0)},  // e acute
  };
  expect_cases(cases);
}

// With Ctrl or Alt a letter is taken from what the layout typed, so KeyQ typing "a" gives 0x01
// with scan code 0x1E. The Ctrl chords on digits and punctuation go by position: Digit6 typing "-"
// is Ctrl+Print Screen, not the 0x1F of Ctrl+Minus. Alt+T arrives with Ctrl set and Alt clear,
// unlike Alt+A, which stays an Alt chord.
TEST(WebKeys, ChordsAreKeysByPositionAndLettersByTheLayout) {
  // clang-format off
  const Case cases[] = {
      {typed("KeyQ", "a", "c"), key(0x01, 0x1E, "c")},  // French Ctrl+A
      {typed("KeyY", "z", "c"), key(0x1A, 0x2C, "c")},  // German Ctrl+Z
      {typed("KeyQ", "a", "a"), ext(0x1E, "a")},        // French Alt+A
      {typed("Digit4", "'", "c"), event(pc::KeyId::scroll_lock, "c", std::nullopt)},  // Break
      {typed("Digit5", "(", "c"), event(pc::KeyId::num_lock, "c", std::nullopt)},     // Pause
      {typed("Digit6", "-", "c"), event(pc::KeyId::print_screen, "c", pc::PcKey{0, 0x72})},
      {typed("Backslash", "#", "c"), event(pc::KeyId::scroll_lock, "c", std::nullopt)},
      {typed("BracketRight", "+", "c"), event(pc::KeyId::num_lock, "c", std::nullopt)},
      {typed("KeyT", "t", "a"), key(0x14, 0x14, "c")},  // Alt+T stands for Ctrl+T
      {typed("KeyT", "t", "c"), key(0x14, 0x14, "c")},
      {browser("Digit5", "", Type::release, "("), event(pc::KeyId::other, "", std::nullopt, true)},
  };
  // clang-format on
  expect_cases(cases);
}

}  // namespace
}  // namespace gd::web
