// The key decoder: terminal byte sequences to PC keys, whole and split at every byte.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/cp437.h"
#include "console/terminal/key_decoder.h"

// Readable failures, beside the types they print, where the tests' printer finds them.
namespace gd::pc {

// An unset modifier prints nothing, so an unmodified press whose id has the value 3 and which has
// no buffer entry reads "Key{id 3}". The id appears as its number, since the enum has no names to
// print here.
void PrintTo(const KeyEvent& event, std::ostream* os) {
  *os << "Key{id " << static_cast<int>(event.id) << (event.release ? " release" : "")
      << (event.shift ? " shift" : "") << (event.ctrl ? " ctrl" : "") << (event.alt ? " alt" : "");
  // Both bytes are widened to int because a stream writes an 8-bit integer as a character. The
  // letter a then shows its character as 61. std::hex stays set on the stream, so std::dec has to
  // follow, or the id of the next event in the same message would come out in hexadecimal.
  if (event.buffered) {
    *os << std::hex << " {" << int{event.buffered->character} << "," << int{event.buffered->scan}
        << "}" << std::dec;
  }
  *os << "}";
}

}  // namespace gd::pc

namespace gd::platform {

// Needed beside the KeyEvent printer because a decoded item can be a key or one of the terminal's
// answers, and a failed comparison of two Events prints whichever alternative each item holds.
void PrintTo(const CursorReport& report, std::ostream* os) {
  *os << "CursorReport{" << report.row << "," << report.column << "}";
}

}  // namespace gd::platform

namespace gd::terminal {

using namespace pc::key_codes;

void PrintTo(const KittyFlagsReport& report, std::ostream* os) {
  *os << "KittyFlags{" << report.flags << "}";
}
// The parameter has no name because there is nothing in it to show: "\033[?62;22c" and
// "\033[?1;2c" are both expected as the same empty value. Only the arrival of the answer counts.
void PrintTo(const DeviceAttributesReport&, std::ostream* os) { *os << "DeviceAttributes"; }
void PrintTo(const ModeReport& report, std::ostream* os) {
  *os << "Mode{" << report.mode << "," << report.value << "}";
}

namespace {

using namespace std::string_literals;
using pc::KeyEvent;
using pc::KeyId;
using Events = std::vector<Decoded>;

// Modifiers written as letters: "s" Shift, "c" Ctrl, "a" Alt.
KeyEvent with_mods(KeyEvent event, std::string_view mods) {
  // All three flags are assigned, not only those named, so the event's earlier modifiers are lost
  // and an empty string clears them. The order of the letters does not matter: "sc" and "cs" give
  // the same event. An unknown letter is silently ignored, so a typing slip in a table shows up
  // only as a failed comparison.
  event.shift = mods.find('s') != std::string_view::npos;
  event.ctrl = mods.find('c') != std::string_view::npos;
  event.alt = mods.find('a') != std::string_view::npos;
  return event;
}

// A key that enters the keyboard buffer.
KeyEvent key(std::uint8_t character, std::uint8_t scan, std::string_view mods = "",
             KeyId id = KeyId::other) {
  // The id is "other" unless given, so a key that the keyboard side tells apart by id must pass
  // it. The Ins key is key(0, kScanInsert, "", KeyId::insert), while the keypad's 0 has the same
  // scan code but the id "other".
  return with_mods(KeyEvent{.id = id, .buffered = pc::PcKey{character, scan}}, mods);
}
// Character 0 is the PC's mark for an extended code: the scan code alone says which key it was.
// Arrows, function keys and Alt+letter are expected in this form.
KeyEvent ext(std::uint8_t scan, std::string_view mods = "") { return key(0, scan, mods); }

// A press that a PC keeps out of the buffer (lock and modifier keys, combinations without code).
KeyEvent silent(KeyId id, std::string_view mods = "") {
  // The buffer entry is left unset, which differs from an entry of {0, 0}. A decoder that put
  // anything into the buffer for such a key would fail the comparison.
  return with_mods(KeyEvent{.id = id}, mods);
}
// A release has no buffer entry either, so the id is all that identifies the key. The releases of
// a and of Up are both released(KeyId::other) and cannot be told apart by it.
KeyEvent released(KeyId id, std::string_view mods = "") {
  return with_mods(KeyEvent{.id = id, .release = true}, mods);
}

// Stands for one read by the terminal: all the bytes go in with one call. The length comes from
// size(), not from a terminating zero, so a NUL byte reaches the decoder. Nothing is expired here;
// what the decoder still holds stays in it for the next call or for the caller to look at.
Events feed_all(KeyDecoder& decoder, const std::string& bytes) {
  Events out;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  decoder.feed({data, bytes.size()}, out);
  return out;
}

// The bytes in the given pieces, then the time-out if something is still held.
Events decode_pieces(const std::vector<std::string>& pieces,
                     const std::vector<KeySequence>& sequences = {}, bool report_due = false) {
  // Each call starts with a decoder of its own, because held bytes, remembered Ctrl keys and an
  // awaited cursor report would otherwise leak from one way of splitting the bytes into the next.
  KeyDecoder decoder(sequences);
  // This has to come before the first byte, since it changes how "\033[1;5R" is read.
  if (report_due) decoder.expect_cursor_report();
  Events out;
  for (const std::string& piece : pieces) {
    const Events part = feed_all(decoder, piece);
    out.insert(out.end(), part.begin(), part.end());
  }
  // The time-out comes only after the last piece. Between pieces no time passes, which is why a
  // split sequence must give the same events as a whole one. A lone ESC becomes the Esc key here.
  if (decoder.pending()) decoder.expire(out);
  // One expiry must settle whatever was held; a decoder that still waited afterwards would keep
  // the terminal waiting for a byte that may not come.
  EXPECT_FALSE(decoder.pending());
  return out;
}

// The bytes are a std::string so that they can contain NUL, but a plain literal would be cut off
// there and needs the s suffix. A literal is broken in two where a hex escape is followed by a
// letter such as a, because the escape would take that letter as another digit.
struct Case {
  const char* name;
  std::string bytes;  // ESC written as \033
  Events expected;
};

// Decodes the same bytes whole, cut in two at each inner position, and one byte at a time, and
// expects equal events from all of them. For the six bytes of "\033[1;2P" that makes 1 + 5 + 1 = 7
// runs. Terminals and networks may cut a sequence anywhere, so the result must not depend on where
// a read ended.
void check_whole_and_split(const Case& c, const std::vector<KeySequence>& sequences = {},
                           bool report_due = false) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(decode_pieces({c.bytes}, sequences, report_due), c.expected);
  // The cut runs from 1 to size - 1, so neither piece is empty. A case of a single byte has no cut
  // and skips the loop.
  for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
    SCOPED_TRACE("split after byte " + std::to_string(cut));
    EXPECT_EQ(decode_pieces({c.bytes.substr(0, cut), c.bytes.substr(cut)}, sequences, report_due),
              c.expected);
  }
  std::vector<std::string> single_bytes;
  // The arguments are a count and a character, giving a string of length one. That holds for NUL
  // too, where building from a C string would give an empty one.
  for (const char byte : c.bytes) single_bytes.emplace_back(1, byte);
  SCOPED_TRACE("one byte per read");
  EXPECT_EQ(decode_pieces(single_bytes, sequences, report_due), c.expected);
}

// The description rows and the awaited report apply to all cases of the table, so cases that need
// a different setup go into a separate call.
void check_cases(const std::vector<Case>& cases, const std::vector<KeySequence>& sequences = {},
                 bool report_due = false) {
  for (const Case& c : cases) check_whole_and_split(c, sequences, report_due);
}

// The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4. So ";5" is Ctrl, and
// ";7" is 1 + 2 + 4, Alt with Ctrl; there the PC code is the one for Alt while both flags stay
// set. Where a PC has no separate code, as for Shift+Up, the plain code is expected with the Shift
// flag.
TEST(KeyDecoder, XtermKeys) {
  // clang-format off
  check_cases({
      {"F1", "\033OP", {ext(kScanF1)}},
      {"F2 F3 F4", "\033OQ\033OR\033OS", {ext(kScanF2), ext(kScanF3), ext(kScanF4)}},
      {"Shift+F1", "\033[1;2P", {ext(kScanShiftF1, "s")}},
      {"Shift+F1, modifyFunctionKeys:0", "\033O2P", {ext(kScanShiftF1, "s")}},
      {"F5", "\033[15~", {ext(kScanF5)}},
      {"Shift+F5", "\033[15;2~", {ext(kScanShiftF5, "s")}},
      {"Ctrl+F10", "\033[21;5~", {ext(kScanCtrlF10, "c")}},
      {"Alt+F8", "\033[19;3~", {ext(kScanAltF8, "a")}},
      {"F11, F12", "\033[23~\033[24~", {ext(kScanF11), ext(kScanF12)}},
      {"Shift/Ctrl/Alt+F11", "\033[23;2~\033[23;5~\033[23;3~",
       {ext(kScanShiftF11, "s"), ext(kScanCtrlF11, "c"), ext(kScanAltF11, "a")}},
      {"Alt wins over Ctrl", "\033[24;7~", {ext(kScanAltF12, "ca")}},
      {"Shift+F3 is not a cursor report", "\033[1;2R", {ext(kScanShiftF3, "s")}},
      {"Ctrl+F3", "\033[1;5R", {ext(kScanCtrlF3, "c")}},
      {"arrows", "\033[A\033[B\033[C\033[D", {ext(kScanUp), ext(kScanDown), ext(kScanRight), ext(kScanLeft)}},
      {"application arrows", "\033OA\033OD", {ext(kScanUp), ext(kScanLeft)}},
      {"Shift+Up is Up", "\033[1;2A", {ext(kScanUp, "s")}},
      {"Ctrl+arrows", "\033[1;5D\033[1;5C\033[1;5A\033[1;5B",
       {ext(kScanCtrlLeft, "c"), ext(kScanCtrlRight, "c"), ext(kScanCtrlUp, "c"), ext(kScanCtrlDown, "c")}},
      {"Alt+Up", "\033[1;3A", {ext(kScanAltUp, "a")}},
      {"Home End", "\033[H\033[F\033OH\033OF", {ext(kScanHome), ext(kScanEnd), ext(kScanHome), ext(kScanEnd)}},
      {"Ctrl+Home Ctrl+End", "\033[1;5H\033[1;5F", {ext(kScanCtrlHome, "c"), ext(kScanCtrlEnd, "c")}},
      {"PgUp PgDn", "\033[5~\033[6~", {ext(kScanPageUp), ext(kScanPageDown)}},
      {"Ctrl+PgUp Ctrl+PgDn", "\033[5;5~\033[6;5~", {ext(kScanCtrlPageUp, "c"), ext(kScanCtrlPageDown, "c")}},
      {"Ins", "\033[2~", {key(0, kScanInsert, "", KeyId::insert)}},
      {"Del", "\033[3~", {ext(kScanDelete)}},
      {"keypad 5", "\033[E\033OE", {ext(kScanCentre), ext(kScanCentre)}},
      {"Shift+Tab", "\033[Z", {ext(kScanTab, "s")}},
      {"modifyOtherKeys Ctrl+A", "\033[27;5;97~", {key(control_of('A'), kScanA, "c")}},
      {"application keypad", "\033Op\033Oj\033OM",
       {key('0', kScanInsert), key('*', kScanKeypadStar), key(kCarriageReturn, kScanEnter)}},
  });
  // clang-format on
}

// rxvt puts the modifier into the last byte: $ is Shift, ^ is Ctrl, @ is both, and a small letter
// marks a modified arrow. Numbers 25 to 34 already mean Shift, so "\033[25^" is F3 with Shift and
// Ctrl and gets the Ctrl code. A further ESC in front adds Alt, whose code wins: "\033\033[34~" is
// Alt+F10 with the Shift flag still set.
TEST(KeyDecoder, LinuxConsoleAndRxvtKeys) {
  // clang-format off
  check_cases({
      {"Linux F1", "\033[[A", {ext(kScanF1)}},
      {"Linux F5", "\033[[E", {ext(kScanF5)}},
      {"Linux Home End", "\033[1~\033[4~", {ext(kScanHome), ext(kScanEnd)}},
      {"ESC TAB without a description saying otherwise: Alt+Tab", "\033\t", {ext(kScanAltTab, "a")}},
      {"Linux keypad 5", "\033[G", {ext(kScanCentre)}},
      {"rxvt Home End", "\033[7~\033[8~", {ext(kScanHome), ext(kScanEnd)}},
      {"rxvt F1 F4", "\033[11~\033[14~", {ext(kScanF1), ext(kScanF4)}},
      {"rxvt Shift+Ins", "\033[2$", {key(0, kScanInsert, "s", KeyId::insert)}},
      {"rxvt Ctrl+Del", "\033[3^", {ext(kScanCtrlDelete, "c")}},
      {"rxvt Ctrl+PgUp", "\033[5^", {ext(kScanCtrlPageUp, "c")}},
      {"rxvt Ctrl+F1", "\033[11^", {ext(kScanCtrlF1, "c")}},
      {"rxvt Ctrl+Shift+F2", "\033[12@", {ext(kScanCtrlF2, "sc")}},
      {"rxvt Shift+Up", "\033[a", {ext(kScanUp, "s")}},
      {"rxvt Ctrl+Left Ctrl+Right", "\033Od\033Oc", {ext(kScanCtrlLeft, "c"), ext(kScanCtrlRight, "c")}},
      // Both send Shift+F3 to Shift+F10 as the VT220's F13 to F20.
      {"Shift+F3 to Shift+F10 as F13 to F20",
       "\033[25~\033[26~\033[28~\033[29~\033[31~\033[32~\033[33~\033[34~",
       {ext(kScanShiftF3, "s"), ext(kScanShiftF4, "s"), ext(kScanShiftF5, "s"), ext(kScanShiftF6, "s"), ext(kScanShiftF7, "s"),
        ext(kScanShiftF8, "s"), ext(kScanShiftF9, "s"), ext(kScanShiftF10, "s")}},
      {"rxvt Ctrl+Shift+F3 and Alt+Shift+F10", "\033[25^\033\033[34~",
       {ext(kScanCtrlF3, "sc"), ext(kScanAltF10, "sa")}},
  });
  // clang-format on
}

// The key sequences of a terminal's description come first; what they do not name decodes as
// before. The rows are those of the Linux console's and of a VT52-like description.
TEST(KeyDecoder, TerminalDescriptionRows) {
  // clang-format off
  const std::vector<KeySequence> linux_console{
      {"\033\t", TerminalKey::back_tab}, {"\033[[A", TerminalKey::f1},
      {"\033[1~", TerminalKey::home},    {"\033[G", TerminalKey::centre},
  };
  // clang-format on
  // clang-format off
  check_cases({
      {"kcbt ESC TAB is Shift+Tab", "\033\t", {ext(kScanTab, "s")}},
      {"kcbt, then a key", "\033\tx", {ext(kScanTab, "s"), key('x', kScanX)}},
      {"kf1", "\033[[A", {ext(kScanF1)}},
      {"Ctrl+Home is not cut short by khome", "\033[1;5H", {ext(kScanCtrlHome, "c")}},
      {"Shift+Tab of xterm still", "\033[Z", {ext(kScanTab, "s")}},
      {"Alt+x still", "\033x", {key(0, kScanX, "a")}},
  }, linux_console);
  // clang-format on
  // clang-format off
  const std::vector<KeySequence> vt52{
      {"\033A", TerminalKey::up},  {"\033B", TerminalKey::down},  {"\033C", TerminalKey::right},
      {"\033D", TerminalKey::left}, {"\033P", TerminalKey::f1},  {"\033[2~", TerminalKey::insert},
      {"\033[3~", TerminalKey::del}, {"\033[5~", TerminalKey::page_up},
      {"\033[6~", TerminalKey::page_down}, {"\033[4~", TerminalKey::end},
      {"\033[24~", TerminalKey::f12},
  };
  // clang-format on
  // clang-format off
  check_cases({
      {"arrows", "\033A\033B\033C\033D", {ext(kScanUp), ext(kScanDown), ext(kScanRight), ext(kScanLeft)}},
      {"F1", "\033P", {ext(kScanF1)}},
      {"editing keys", "\033[2~\033[3~\033[5~\033[6~\033[4~",
       {key(0, kScanInsert, "", KeyId::insert), ext(kScanDelete), ext(kScanPageUp), ext(kScanPageDown), ext(kScanEnd)}},
      {"F12", "\033[24~", {ext(kScanF12)}},
      {"ESC TAB is not named: Alt+Tab", "\033\t", {ext(kScanAltTab, "a")}},
  }, vt52);
  // clang-format on
  // A description wins over the built-in tables, but single bytes and sequences too long to
  // be keys are never taken from it.
  // clang-format off
  check_cases({
      {"a byte means itself; ESC [ A as described", "a\033[A", {key('a', kScanA), ext(kScanDown)}},
  }, {{"a", TerminalKey::f1}, {"\033[A", TerminalKey::down}, {"\033" + std::string(80, 'x'), TerminalKey::f2}});
  // clang-format on
}

// A single byte does not say which modifiers were down, so they are derived from the character: A
// and ! carry Shift, a and 1 do not. Backspace, Tab, Enter and LF are taken as the keys themselves
// and must not carry Ctrl, although Ctrl+H and Ctrl+J send the same bytes. The NUL case needs the
// s suffix, or its string would be empty.
TEST(KeyDecoder, SingleBytes) {
  // clang-format off
  check_cases({
      {"a", "a", {key('a', kScanA)}},
      {"A", "A", {key('A', kScanA, "s")}},
      {"digits", "10", {key('1', kScan1), key('0', kScan0)}},
      {"shifted punctuation", "!?~",
       {key('!', kScan1, "s"), key('?', kScanSlash, "s"), key('~', kScanBackquote, "s")}},
      {"Space", " ", {key(' ', kScanSpace)}},
      {"Enter", "\r", {key(kCarriageReturn, kScanEnter)}},
      {"Tab", "\t", {key(kTab, kScanTab)}},
      {"DEL is Backspace", "\x7f", {key(kBackspace, kScanBackspace)}},
      {"Ctrl+H is Backspace", "\b", {key(kBackspace, kScanBackspace)}},
      {"Ctrl+A", "\x01", {key(control_of('A'), kScanA, "c")}},
      {"Ctrl+C", "\x03", {key(control_of('C'), kScanC, "c")}},
      {"LF is Enter: keypad Enter on alacritty and tmux, Ctrl+J", "\n", {key(kCarriageReturn, kScanEnter)}},
      {"Ctrl+Z", "\x1a", {key(control_of('Z'), kScanZ, "c")}},
      {"Ctrl+_", "\x1f", {key(control_of('_'), kScanMinus, "c")}},
      {"NUL is Ctrl+2", "\000"s, {ext(kScan2, "c")}},
  });
  // clang-format on
}

// Break and Pause leave nothing in the keyboard buffer, whereas print echo comes with a buffer
// entry. After an ESC the ids stay the same but Alt is set too, and that matters: the keyboard
// side consumes Ctrl+Alt+Scroll Lock and Ctrl+Alt+Num Lock without ending or pausing the program.
TEST(KeyDecoder, ReservedBytesAreTheInterruptionKeys) {
  // clang-format off
  check_cases({
      {"Ctrl+\\ is Break", "\x1c", {silent(KeyId::scroll_lock, "c")}},
      {"Ctrl+] is Pause", "\x1d", {silent(KeyId::num_lock, "c")}},
      {"Ctrl+^ is print echo", "\x1e", {key(0, kScanCtrlPrintScreen, "c", KeyId::print_screen)}},
      {"with Alt they are Ctrl+Alt keys", "\033\x1c\033\x1d",
       {silent(KeyId::scroll_lock, "ca"), silent(KeyId::num_lock, "ca")}},
  });
  // clang-format on
}

// ESC [ and ESC O may be Alt keys or the start of a sequence. They become Alt+[ and Alt+Shift+O
// only when the time-out passes or a byte arrives that cannot continue them, and that byte is then
// decoded for itself. With a digit after ESC O the start is dropped, but the Enter behind it
// survives. ESC ESC is likewise undecided: x after it leaves Alt+Esc and a plain x, while [A makes
// it Alt+Up. An octal escape ends after three digits, so "\0331" is ESC and then 1.
TEST(KeyDecoder, EscPrefixIsAlt) {
  // clang-format off
  check_cases({
      {"Alt+X", "\033x", {ext(kScanX, "a")}},
      {"Alt+Shift+X", "\033X", {ext(kScanX, "sa")}},
      {"Alt+digits", "\0331\0339\0330", {ext(kScanAlt1, "a"), ext(kScanAlt9, "a"), ext(kScanAlt0, "a")}},
      {"Alt+minus Alt+equals", "\033-\033=", {ext(kScanAltMinus, "a"), ext(kScanAltEquals, "a")}},
      {"Alt+;", "\033;", {ext(kScanSemicolon, "a")}},
      {"Alt+Space stays a blank", "\033 ", {key(' ', kScanSpace, "a")}},
      {"Alt+Backspace", "\033\x7f", {ext(kScanBackspace, "a")}},
      {"Alt+Enter", "\033\r", {ext(kScanEnter, "a")}},
      {"Alt+Ctrl+A", "\033\x01", {ext(kScanA, "ca")}},
      {"Alt+Esc", "\033\033", {ext(kScanEscape, "a")}},
      {"Alt+Esc, then a key", "\033\033x", {ext(kScanEscape, "a"), key('x', kScanX)}},
      {"Alt with a sequence", "\033\033[A", {ext(kScanAltUp, "a")}},
      {"Alt+F1 as ESC SS3", "\033\033OP", {ext(kScanAltF1, "a")}},
      {"Alt+[ once the time-out passed", "\033[", {ext(kScanLeftBracket, "a")}},
      {"Alt+O once the time-out passed", "\033O", {ext(kScanO, "sa")}},
      {"ESC [ then no sequence", "\033[\r", {ext(kScanLeftBracket, "a"), key(kCarriageReturn, kScanEnter)}},
      {"ESC O then no sequence", "\033O\r", {ext(kScanO, "sa"), key(kCarriageReturn, kScanEnter)}},
      {"ESC O, then Esc", "\033O\033", {ext(kScanO, "sa"), key(kEscape, kScanEscape)}},
      {"ESC O, a digit, then no final byte", "\033O2\r", {key(kCarriageReturn, kScanEnter)}},
      {"Alt with a character of no PC key", "\033\xc3\xa9", {silent(KeyId::other, "a")}},
  });
  // clang-format on
}

// Characters outside ASCII get scan code 0, as no PC key types them. Those without a code, and
// malformed bytes, give no event at all; the a behind them proves that the decoder did not swallow
// the next key. The overlong forms C0 AF and E0 80 AF would both yield a slash if the bits were
// simply put together, so they must be refused and not typed.
TEST(KeyDecoder, Utf8IsCodePage437) {
  // clang-format off
  check_cases({
      {"e acute", "\xc3\xa9", {key(0x82, 0)}},
      {"smiley", "\xe2\x98\xba", {key(0x01, 0)}},
      {"house", "\xe2\x8c\x82", {key(0x7F, 0)}},
      {"one half", "\xc2\xbd", {key(0xAB, 0)}},
      {"shade block", "\xe2\x96\x93", {key(0xB2, 0)}},
      {"no-break space", "\xc2\xa0", {key(0xFF, 0)}},
      {"euro has no code", "\xe2\x82\xac" "a", {key('a', kScanA)}},
      {"emoji has no code", "\xf0\x9f\x98\x80" "a", {key('a', kScanA)}},
      {"stray continuation", "\x80" "a", {key('a', kScanA)}},
      {"cut-off character", "\xc3" "a", {key('a', kScanA)}},
      {"overlong form", "\xc0\xaf\xe0\x80\xaf" "a", {key('a', kScanA)}},
      {"surrogate", "\xed\xa0\x80" "a", {key('a', kScanA)}},
  });
  // clang-format on
}

// A plain report and a modified F3 share the form "\033[1;nR". Without a report being awaited,
// "\033[1;2R" is Shift+F3, but row 12 or column 40 cannot belong to a key and is taken as a
// report. The private form with ? is a report even at 1;2. Answers that nobody uses must vanish
// whole, leaving only the x typed after them.
TEST(KeyDecoder, TerminalAnswers) {
  // clang-format off
  check_cases({
      {"cursor report", "\033[?5;10R", {platform::CursorReport{5, 10}}},
      {"cursor report at 1;2", "\033[?1;2R", {platform::CursorReport{1, 2}}},
      {"cursor report with page", "\033[?3;4;1R", {platform::CursorReport{3, 4}}},
      {"plain cursor report below row 1", "\033[12;40R", {platform::CursorReport{12, 40}}},
      {"plain cursor report far right on row 1", "\033[1;40R", {platform::CursorReport{1, 40}}},
      {"kitty flags", "\033[?27u", {KittyFlagsReport{27}}},
      {"kitty not enabled", "\033[?0u", {KittyFlagsReport{0}}},
      {"device attributes", "\033[?62;22c", {DeviceAttributesReport{}}},
      {"answers between keys", "a\033[?1;2cb",
       {key('a', kScanA), DeviceAttributesReport{}, key('b', kScanB)}},
      {"secondary attributes are dropped", "\033[>1;10;0cx", {key('x', kScanX)}},
      {"mode report", "\033[?1036;2$yx", {ModeReport{1036, 2}, key('x', kScanX)}},
      {"ANSI mode report is dropped", "\033[4;2$yx", {key('x', kScanX)}},
  });
  // clang-format on
}

// Asked with CSI 6n, the cursor's report on row 1 has the bytes of a modified F3: it is the
// report until the report or the device attributes that end the query have come.
TEST(KeyDecoder, APlainCursorReportWhileOneIsDue) {
  // The last argument makes each fresh decoder await a report. In "only the first", the first
  // "\033[1;5R" is the report at row 1, column 5 and ends the waiting, so the same bytes again are
  // Ctrl+F3. The device attributes and the private form end it too, but an arrow key does not.
  // Waiting for a report must not hold back a lone Esc either.
  check_cases(
      {
          {"report on row 1", "\033[1;5R", {platform::CursorReport{1, 5}}},
          {"only the first",
           "\033[1;5R\033[1;5R",
           {platform::CursorReport{1, 5}, ext(kScanCtrlF3, "c")}},
          {"keys before it", "a\033[1;2R", {key('a', kScanA), platform::CursorReport{1, 2}}},
          {"none came before the attributes",
           "\033[?1;2c\033[1;5R",
           {DeviceAttributesReport{}, ext(kScanCtrlF3, "c")}},
          {"the private form ends it too",
           "\033[?1;5R\033[1;5R",
           {platform::CursorReport{1, 5}, ext(kScanCtrlF3, "c")}},
          {"other keys meanwhile", "\033[A\033[1;3R", {ext(kScanUp), platform::CursorReport{1, 3}}},
          {"Esc alone", "\033", {key(kEscape, kScanEscape)}},
      },
      {}, true);
}

TEST(KeyDecoder, BracketedPasteGivesTypedKeys) {
  // The markers 200~ and 201~ make no event, and the text between them goes through the same path
  // as typing: a pasted carriage return is an Enter press and acts like one.
  check_cases({
      {"paste", "\033[200~1\r\033[201~", {key('1', kScan1), key(kCarriageReturn, kScanEnter)}},
  });
}

// The fields are the key's code, then the modifiers with the kind of event after a colon, then the
// text. Caps Lock adds 64: 65 is 1 + 64, giving a capital A without the Shift flag, and 69 is 1 +
// 4 + 64, where Ctrl+A is unaffected. Kind 2, a repeat, counts as a press; kind 3 is a release and
// enters nothing into the buffer. Ctrl+Space and Ctrl+2 match what the legacy NUL byte gives.
TEST(KeyDecoder, KittyTextKeys) {
  // clang-format off
  check_cases({
      {"a", "\033[97u", {key('a', kScanA)}},
      {"a with text", "\033[97;;97u", {key('a', kScanA)}},
      {"Shift+a with text", "\033[97;2;65u", {key('A', kScanA, "s")}},
      {"Shift+1 without text", "\033[49;2u", {key('!', kScan1, "s")}},
      {"Caps Lock without text", "\033[97;65u", {key('A', kScanA)}},
      {"Ctrl+a", "\033[97;5u", {key(control_of('A'), kScanA, "c")}},
      {"Ctrl+Shift+a", "\033[97;6u", {key(control_of('A'), kScanA, "sc")}},
      {"Ctrl+a with Caps Lock", "\033[97;69u", {key(control_of('A'), kScanA, "c")}},
      {"Alt+a", "\033[97;3u", {ext(kScanA, "a")}},
      {"Alt+1", "\033[49;3u", {ext(kScanAlt1, "a")}},
      {"Ctrl+2", "\033[50;5u", {ext(kScan2, "c")}},
      {"Ctrl+Space", "\033[32;5u", {ext(kScan2, "c")}},
      {"Ctrl+; has no code", "\033[59;5u", {silent(KeyId::other, "c")}},
      {"repeat is a press", "\033[97;1:2u", {key('a', kScanA)}},
      {"release", "\033[97;1:3u", {released(KeyId::other)}},
      {"e acute with text", "\033[233;;233u", {key(0x82, 0)}},
      {"key with no PC key", "\033[57376u" "x", {key('x', kScanX)}},
      {"keypad digits and plus", "\033[57399u\033[57413u", {key('0', kScanInsert), key('+', kScanKeypadPlus)}},
      {"keypad arrows and centre", "\033[57417u\033[57427~", {ext(kScanLeft), ext(kScanCentre)}},
  });
  // clang-format on
}

// Esc has a sequence of its own here, so it needs no time-out to be told from Alt. Ctrl+Backspace
// gives the delete character, unlike the legacy DEL byte, which is plain Backspace. Ins keeps its
// id on release while Up is only "other": during a hold the keyboard side lets Ins pass without
// effect, but an ordinary key ends the hold.
TEST(KeyDecoder, KittyFunctionalKeys) {
  // clang-format off
  check_cases({
      {"Esc", "\033[27u", {key(kEscape, kScanEscape)}},
      {"Alt+Esc", "\033[27;3u", {ext(kScanEscape, "a")}},
      {"Enter Tab Backspace", "\033[13u\033[9u\033[127u",
       {key(kCarriageReturn, kScanEnter), key(kTab, kScanTab), key(kBackspace, kScanBackspace)}},
      {"Ctrl+Backspace", "\033[127;5u", {key(kDelete, kScanBackspace, "c")}},
      {"Shift+Tab", "\033[9;2u", {ext(kScanTab, "s")}},
      {"Alt+Tab", "\033[9;3u", {ext(kScanAltTab, "a")}},
      {"Alt+Enter", "\033[13;3u", {ext(kScanEnter, "a")}},
      {"keypad Enter", "\033[57414u", {key(kCarriageReturn, kScanEnter)}},
      {"Up release", "\033[1;1:3A", {released(KeyId::other)}},
      {"Ctrl+Left repeat", "\033[1;5:2D", {ext(kScanCtrlLeft, "c")}},
      {"F3", "\033[13~", {ext(kScanF3)}},
      {"Ins press and release", "\033[2~\033[2;1:3~",
       {key(0, kScanInsert, "", KeyId::insert), released(KeyId::insert)}},
  });
  // clang-format on
}

TEST(KeyDecoder, KittyLockAndModifierKeys) {
  // clang-format off
  check_cases({
      {"Caps Lock", "\033[57358u\033[57358;65:3u",
       {silent(KeyId::caps_lock), released(KeyId::caps_lock)}},
      {"Scroll Lock", "\033[57359u", {silent(KeyId::scroll_lock)}},
      {"Ctrl+Scroll Lock is Break", "\033[57359;5u", {silent(KeyId::scroll_lock, "c")}},
      {"Ctrl+Pause is Break", "\033[57362;5u", {silent(KeyId::scroll_lock, "c")}},
      {"Pause alone", "\033[57362u", {silent(KeyId::pause)}},
      {"Ctrl+Num Lock is Pause", "\033[57360;5u", {silent(KeyId::num_lock, "c")}},
      {"Ctrl+Alt+Num Lock", "\033[57360;7u", {silent(KeyId::num_lock, "ca")}},
      {"Ctrl+PrtSc", "\033[57361;5u", {key(0, kScanCtrlPrintScreen, "c", KeyId::print_screen)}},
      {"PrtSc alone", "\033[57361u", {silent(KeyId::print_screen)}},
      {"reserved Ctrl keys as under legacy", "\033[92;5u\033[93;5u\033[54;5u",
       {silent(KeyId::scroll_lock, "c"), silent(KeyId::num_lock, "c"),
        key(0, kScanCtrlPrintScreen, "c", KeyId::print_screen)}},
      {"Ctrl+] let go Ctrl first: the release is Num Lock's, once",
       "\033[93;5u\033[57442;1:3u\033[93;1:3u\033[93u\033[93;1:3u",
       {silent(KeyId::num_lock, "c"), released(KeyId::ctrl), released(KeyId::num_lock),
        key(']', 0x1B), released(KeyId::other)}},
      {"Ctrl+\\ and Ctrl+6 let go in any order", "\033[92;5u\033[54;5u\033[54;1:3u\033[92;5:3u",
       {silent(KeyId::scroll_lock, "c"), key(0, kScanCtrlPrintScreen, "c", KeyId::print_screen),
        released(KeyId::print_screen), released(KeyId::scroll_lock, "c")}},
      {"left Shift press and release", "\033[57441;2u\033[57441;1:3u",
       {silent(KeyId::left_shift, "s"), released(KeyId::left_shift)}},
      {"right Shift", "\033[57447;2u", {silent(KeyId::right_shift, "s")}},
      {"both Ctrl keys", "\033[57442;5u\033[57448;5u",
       {silent(KeyId::ctrl, "c"), silent(KeyId::ctrl, "c")}},
      {"both Alt keys", "\033[57443;3u\033[57449;3u",
       {silent(KeyId::alt, "a"), silent(KeyId::alt, "a")}},
  });
  // clang-format on
}

// Nearly all of these cases end in a key that must still decode, which shows that the decoder
// found the end of the rubbish. A control byte or ESC inside a sequence abandons it and is then
// read for itself. The huge parameters do not fit in 64 and 32 bits; they must not wrap round into
// the code of some key. An overlong sequence is skipped up to its final byte, so its digits are
// not typed.
TEST(KeyDecoder, GarbageDoesNotWedge) {
  // clang-format off
  check_cases({
      {"unknown CSI", "\033[1;2;3;4;5;6;7x" "a", {key('a', kScanA)}},
      {"unknown tilde key", "\033[99~" "a", {key('a', kScanA)}},
      {"CSI cut by a control byte", "\033[12\x01", {key(control_of('A'), kScanA, "c")}},
      {"CSI cut by ESC", "\033[1;5\033[A", {ext(kScanUp)}},
      {"huge parameters", "\033[99999999999999999999;99999999999u" "a", {key('a', kScanA)}},
      {"many fields", "\033[1;2;3;4;5;6;7;8;9u" "a", {key('a', kScanA)}},
      {"Linux prefix, unknown key", "\033[[Z" "a", {key('Z', kScanZ, "s"), key('a', kScanA)}},
      {"overlong sequence", "\033[" + std::string(200, '1') + "m" "a", {key('a', kScanA)}},
      {"overlong sequence ended by a control", "\033[" + std::string(100, ';') + "\r",
       {key(kCarriageReturn, kScanEnter)}},
      {"overlong SS3", "\033O" + std::string(100, '5') + "P" "a", {key('a', kScanA)}},
  });
  // clang-format on
}

// Feeding ESC alone gives no event yet, since a following byte could make it Alt or a sequence.
// expire() settles it at once without looking at a clock, and afterwards the ESC must be
// forgotten: the x comes out without Alt.
TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  EXPECT_TRUE(feed_all(decoder, "\033").empty());
  EXPECT_TRUE(decoder.pending());
  Events out;
  decoder.expire(out);
  EXPECT_EQ(out, (Events{key(kEscape, kScanEscape)}));
  EXPECT_FALSE(decoder.pending());
  // After the time-out the next byte is a key of its own, not Alt.
  EXPECT_EQ(feed_all(decoder, "x"), (Events{key('x', kScanX)}));
}

// The counterpart of the lone ESC: the same two reads, but with no expiry between them, make a
// single Alt+X. Only the time-out separates the two meanings.
TEST(KeyDecoder, EscFollowedInTimeIsAlt) {
  KeyDecoder decoder;
  EXPECT_TRUE(feed_all(decoder, "\033").empty());
  EXPECT_EQ(feed_all(decoder, "x"), (Events{ext(kScanX, "a")}));
  EXPECT_FALSE(decoder.pending());
}

// These starts have gone too far to be an Alt key, so expiry gives no event, whereas a bare
// "\033[" gives Alt+[. The bytes E2 98 are the first two of the smiley's three.
TEST(KeyDecoder, TimedOutPartialSequenceIsDroppedAndTheNextKeyDecodes) {
  const std::string partials[] = {"\033[1;5", "\033O2", "\033[[", "\xe2\x98", "\033\033[1"};
  for (const std::string& partial : partials) {
    SCOPED_TRACE(partial);
    KeyDecoder decoder;
    EXPECT_TRUE(feed_all(decoder, partial).empty());
    EXPECT_TRUE(decoder.pending());
    Events out;
    decoder.expire(out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(decoder.pending());
    // Shows that nothing of the partial sequence is left. Had "\033\033[1" left its Alt behind,
    // for instance, this arrow would come out as Alt+Up.
    EXPECT_EQ(feed_all(decoder, "\033[A"), (Events{ext(kScanUp)}));
  }
}

// The time-out counts from the last byte that came. Each piece is fed at its time, after the
// time-out was looked at then, as the terminal's wait does when it wakes.
TEST(KeyDecoder, EscTimeOutIs25MsFromTheLastByte) {
  using std::chrono::milliseconds;
  // Times are offsets from the start of the case, not from the piece before, and must not decrease
  // from one piece to the next.
  struct Piece {
    milliseconds at;
    std::string bytes;
  };
  struct TimedCase {
    const char* name;
    std::vector<Piece> pieces;
    milliseconds looked_at;  // when the time-out is looked at last
    Events expected;
    // Whether bytes are still undecided after the last look; the expected events then leave them
    // out.
    bool still_held;
  };
  // clang-format off
  const TimedCase cases[] = {
      {"lone Esc, 24 ms on", {{milliseconds{0}, "\033"}}, milliseconds{24}, {}, true},
      {"lone Esc, 25 ms on", {{milliseconds{0}, "\033"}}, milliseconds{25}, {key(kEscape, kScanEscape)}, false},
      {"a key 24 ms after Esc", {{milliseconds{0}, "\033"}, {milliseconds{24}, "x"}}, milliseconds{24},
       {ext(kScanX, "a")}, false},
      {"a key 26 ms after Esc", {{milliseconds{0}, "\033"}, {milliseconds{26}, "x"}}, milliseconds{26},
       {key(kEscape, kScanEscape), key('x', kScanX)}, false},
      {"ESC O, 24 ms on", {{milliseconds{0}, "\033O"}}, milliseconds{24}, {}, true},
      {"ESC O, 25 ms on", {{milliseconds{0}, "\033O"}}, milliseconds{25}, {ext(kScanO, "sa")}, false},
      {"ESC O and a digit, 25 ms on", {{milliseconds{0}, "\033O2"}}, milliseconds{25}, {}, false},
      {"ESC, then [ 20 ms later, 44 ms on", {{milliseconds{0}, "\033"}, {milliseconds{20}, "["}},
       milliseconds{44}, {}, true},
      {"ESC, then [ 20 ms later, 45 ms on", {{milliseconds{0}, "\033"}, {milliseconds{20}, "["}},
       milliseconds{45}, {ext(kScanLeftBracket, "a")}, false},
      {"nothing held, nothing due", {{milliseconds{0}, "x"}}, milliseconds{100}, {key('x', kScanX)}, false},
  };
  // clang-format on
  const KeyDecoder::Clock::time_point start{std::chrono::hours{1}};
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    Events out;
    for (const Piece& piece : c.pieces) {
      // The look at the time-out has to come before the new bytes. For x at 26 ms, the Esc that
      // was due at 25 ms is given out first and x is plain. Fed first, x would join the held ESC
      // and become Alt+X, which is right only for the 24 ms case.
      decoder.expire_if_due(start + piece.at, out);
      const auto* data = reinterpret_cast<const std::uint8_t*>(piece.bytes.data());
      // The time passed here restarts the wait. With ESC at 0 and [ at 20 ms, the decision moves
      // from 25 to 45 ms, so at 44 ms the bytes are still held.
      decoder.feed({data, piece.bytes.size()}, start + piece.at, out);
    }
    // Has to be read before the last look, which may itself clear the held bytes.
    const bool held = decoder.pending();
    // The result is true only if this call settled something. In the 26 ms case the Esc was
    // already given out in the loop, so nothing is held and false is expected although an Esc is
    // among the events.
    EXPECT_EQ(decoder.expire_if_due(start + c.looked_at, out), held && !c.still_held);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(decoder.pending(), c.still_held);
    // The terminal's wait wakes for this.
    if (c.still_held) {
      // The wake-up time is counted from the last piece: 20 + 25 = 45 ms for ESC and a later [. A
      // wait that slept longer would deliver the key late.
      EXPECT_EQ(decoder.decided_at(), start + c.pieces.back().at + milliseconds{25});
    } else {
      // With nothing held there is no moment to wake for, so the wait may last until the next
      // byte.
      EXPECT_EQ(decoder.decided_at(), std::nullopt);
    }
  }
}

// Past some length the bytes are thrown away rather than stored, so no time-out is due and
// pending() is false. The decoder still remembers that it is inside a sequence: the ~ of the next
// read ends it and makes no event, and only the a is a key. pending() being false therefore does
// not mean that the next byte starts afresh.
TEST(KeyDecoder, OverlongSequenceIsNotHeld) {
  KeyDecoder decoder;
  EXPECT_TRUE(feed_all(decoder, "\033[" + std::string(1000, '1')).empty());
  EXPECT_FALSE(decoder.pending());  // skipped, not held
  EXPECT_EQ(feed_all(decoder, "~a"), (Events{key('a', kScanA)}));
}

TEST(Cp437, EveryCodeHasAGlyphThatMapsBack) {
  // Starts at 1 because code 0 shows as a blank, like code 32, and one glyph can map back to only
  // one code. The counter is an int, since an 8-bit one would wrap to 0 and never reach 256.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t glyph = pc::unicode_of_cp437(static_cast<std::uint8_t>(code));
    // The codes below 32 must give pictures and not control characters; code 1, for example, is
    // the smiley.
    EXPECT_GE(glyph, U' ');
    // The round trip also proves that no two codes from 1 to 255 share a glyph.
    EXPECT_EQ(pc::cp437_of_unicode(glyph), static_cast<std::uint8_t>(code));
  }
  EXPECT_EQ(pc::unicode_of_cp437(0), U' ');
  // Fixed values guard against a table that is consistent in itself but wrong: 9E is the peseta
  // sign, and E1 is the sharp s rather than the Greek beta that looks like it.
  EXPECT_EQ(pc::unicode_of_cp437(0x9E), U'\u20A7');
  EXPECT_EQ(pc::unicode_of_cp437(0xE1), U'\u00DF');
  // A control character is no glyph, although code 10 has one, so it must be refused. The euro
  // sign has no code at all, which is why typing it gives no event.
  EXPECT_EQ(pc::cp437_of_unicode(U'\n'), std::nullopt);
  EXPECT_EQ(pc::cp437_of_unicode(U'\u20AC'), std::nullopt);
}

}  // namespace
}  // namespace gd::terminal
