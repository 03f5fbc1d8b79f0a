// The key decoder: terminal bytes to PC keyboard events.
//
// Every key comes out with the character code and scan code that a PC BIOS enhanced keyboard
// read gives for it (US layout, scan code set 1; the PC's table is console/pc/key_table.h), so
// that the key poll and the line editor see the keys a PC would deliver. Which key each
// terminal's sequence names is in key_tables.h; the grammar is here. The decoder understands:
//   - single bytes: ASCII, the C0 control codes (Ctrl+letter), DEL (Backspace), NUL (Ctrl+2);
//     LF is Enter, as CR is: alacritty and tmux send it for the keypad's Enter (so Ctrl+J, which
//     sends it too, is Enter here, where a PC's does nothing);
//   - UTF-8 characters, taken as the code page 437 character with the same glyph;
//   - ESC before a key: that key with Alt (ESC TAB too: Alt+Tab, unless the terminal's own
//     sequences make it Shift+Tab, as the Linux console's description does);
//   - the terminal's own key sequences from its description, before everything below;
//   - the xterm family (CSI and SS3 forms with the modifier parameter), the Linux console
//     (CSI [A..E for F1-F5, CSI 1~/4~ Home/End) and rxvt (CSI 7~/8~, CSI 11~-14~, the
//     $ ^ @ endings, CSI a-d and SS3 a-d); both send Shift+F3-F10 as F13-F20, CSI 25~-34~;
//   - the kitty keyboard protocol (CSI u with event types and associated text);
//   - the terminal's answers: cursor report CSI ? r;c R or (while one is due) CSI r;c R, kitty
//     flags CSI ? f u, primary device attributes CSI ? ... c, a mode's state CSI ? m;v $ y.
// Three control bytes are reserved for the interruption keys that a terminal cannot send:
// 28 (Ctrl+\) is the Break key, 29 (Ctrl+]) the Pause key, 30 (Ctrl+^) the print-echo key.
//
// Parsing works on the held bytes from the front, one item at a time, and only ever decides on
// bytes that have arrived, so a sequence split over several reads decodes as if read whole.

#include "console/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "console/pc/cp437.h"
#include "console/pc/key_table.h"
#include "console/pc/utf8.h"
#include "console/terminal/key_tables.h"

namespace gd::terminal {

using namespace pc::key_codes;
namespace {

// Longest escape sequence held while it arrives. A longer one is garbage: it is skipped up to
// its final byte, so that no input makes the decoder hold bytes without bound.
constexpr std::size_t kMaxSequence = 64;
constexpr long kMaxParameter = 1'000'000;  // larger numbers are clamped; no key needs them

// ---------------------------------------------------------------------------------------------
// Strokes and the PC keys they give

// In the field order of `KeyEvent`.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

Modifiers operator|(Modifiers a, Modifiers b) {
  return {.shift = a.shift || b.shift, .ctrl = a.ctrl || b.ctrl, .alt = a.alt || b.alt};
}

constexpr Modifiers kNoModifiers{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};

// One press or release as the terminal reported it.
struct Stroke {
  Modifiers mods;
  bool release = false;
  bool caps_lock = false;  // kitty only: the lock state decides the case of a letter
};

using Named = pc::NamedKey;

// The interruption keys reserved on Ctrl+\, Ctrl+] and Ctrl+^ (Ctrl+4, 5, 6 on xterm), named by
// the base character of the key held with Ctrl.
struct ReservedKey {
  char base;
  Named key;
};

// clang-format off
constexpr std::array<ReservedKey, 5> kReservedKeys{{
    {'\\', Named::scroll_lock}, {'4', Named::scroll_lock},
    {']', Named::num_lock},     {'5', Named::num_lock},
    {'6', Named::print_screen},
}};
// clang-format on

const ReservedKey* reserved_key_of(const pc::LayoutKey& key) {
  const auto found =
      std::find_if(kReservedKeys.begin(), kReservedKeys.end(),
                   [&](const ReservedKey& reserved) { return reserved.base == key.base; });
  return found == kReservedKeys.end() ? nullptr : &*found;
}

void emit(std::vector<Decoded>& out, pc::KeyId id, const Stroke& stroke, pc::KeyCode code) {
  pc::KeyEvent event{.id = id,
                     .release = stroke.release,
                     .shift = stroke.mods.shift,
                     .ctrl = stroke.mods.ctrl,
                     .alt = stroke.mods.alt};
  if (!stroke.release && code.scan != pc::kNoCode)
    event.buffered = pc::PcKey{code.character, code.scan};
  out.emplace_back(event);
}

void emit_named(Named name, const Stroke& stroke, std::vector<Decoded>& out) {
  // A PC reports Ctrl+Pause as Ctrl+Scroll Lock: the Break key.
  if (name == Named::pause && stroke.mods.ctrl) name = Named::scroll_lock;
  const pc::NamedKeyCodes& key = pc::codes_of(name);
  const Modifiers& mods = stroke.mods;
  const pc::KeyCode code = mods.alt     ? key.alt
                           : mods.ctrl  ? key.ctrl
                           : mods.shift ? key.shift
                                        : key.plain;
  emit(out, key.id, stroke, code);
}

// A character key; `character` is a code page 437 code. Characters with no PC key have scan 0
// and no code at all with Ctrl or Alt.
void emit_character(std::uint8_t character, const Stroke& stroke, std::vector<Decoded>& out) {
  const pc::LayoutKey* key = character < 0x80 ? pc::layout_key_of(character) : nullptr;
  if (key != nullptr && stroke.mods.ctrl) {
    if (const ReservedKey* reserved = reserved_key_of(*key)) {
      emit_named(reserved->key, stroke, out);
      return;
    }
  }
  pc::KeyCode code{character, key != nullptr ? key->scan : std::uint8_t{0}};
  if (stroke.mods.alt)
    code = key != nullptr ? pc::alt_code_of(*key) : pc::KeyCode{};
  else if (stroke.mods.ctrl)
    code = key != nullptr ? pc::ctrl_code_of(*key) : pc::KeyCode{};
  emit(out, pc::KeyId::other, stroke, code);
}

// A keypad character with Num Lock on; with Ctrl or Alt the PC gives nothing we use.
void emit_keypad(std::uint8_t character, const Stroke& stroke, std::vector<Decoded>& out) {
  const bool plain = !stroke.mods.ctrl && !stroke.mods.alt;
  emit(out, pc::KeyId::other, stroke,
       plain ? pc::KeyCode{character, pc::keypad_scan_of(character)} : pc::KeyCode{});
}

// ---------------------------------------------------------------------------------------------
// Single bytes and UTF-8

// A key that one byte below 0x80 gives; `extra` adds the Alt of an ESC prefix.
void emit_byte_key(std::uint8_t byte, Modifiers extra, std::vector<Decoded>& out) {
  switch (byte) {
    case kBackspace:  // Ctrl+H, the Backspace of some terminals
    case kDelete: emit_named(Named::backspace, {extra}, out); return;
    case kTab: emit_named(Named::tab, {extra}, out); return;
    case kCarriageReturn:
    case kLineFeed: emit_named(Named::enter, {extra}, out); return;
    case kEscape: emit_named(Named::escape, {extra}, out); return;
    default: break;
  }
  if (byte < 0x20) {
    emit_character(static_cast<std::uint8_t>(pc::control_key_base(byte)), {extra | kCtrl}, out);
    return;
  }
  emit_character(byte, {pc::is_shifted_character(byte) ? extra | kShift : extra}, out);
}

void emit_unicode(char32_t character, const Stroke& stroke, std::vector<Decoded>& out) {
  // A character with no code page 437 glyph has no PC key at all.
  if (const auto code = pc::cp437_of_unicode(character)) emit_character(*code, stroke, out);
}

// ---------------------------------------------------------------------------------------------
// Escape sequence parameters: fields split by ';', sub-fields by ':'; empty means default.

constexpr std::size_t kMaxFields = 4;
constexpr std::size_t kMaxSubfields = 4;

struct Parameters {
  std::array<std::array<long, kMaxSubfields>, kMaxFields> value{};
  std::array<std::size_t, kMaxFields> subfields{};  // sub-fields present in each field
  std::size_t fields = 0;
  bool too_many = false;

  long get(std::size_t field, std::size_t sub, long fallback) const {
    if (field >= fields || sub >= subfields[field] || value[field][sub] < 0) return fallback;
    return value[field][sub];
  }
};

// Parses digits, ':' and ';'; anything else (a private marker) gives none.
std::optional<Parameters> parse_parameters(std::string_view text) {
  Parameters result;
  result.value[0].fill(-1);
  std::size_t field = 0;
  std::size_t sub = 0;
  bool seen = !text.empty();
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (field >= kMaxFields || sub >= kMaxSubfields) continue;
      long& value = result.value[field][sub];
      value = std::min(kMaxParameter, (value < 0 ? 0 : value) * 10 + (c - '0'));
    } else if (c == ':') {
      ++sub;
    } else if (c == ';') {
      if (field < kMaxFields) result.subfields[field] = std::min(sub + 1, kMaxSubfields);
      ++field;
      sub = 0;
      if (field < kMaxFields) result.value[field].fill(-1);
    } else {
      return std::nullopt;
    }
  }
  if (seen && field < kMaxFields) result.subfields[field] = std::min(sub + 1, kMaxSubfields);
  result.fields = seen ? std::min(field + 1, kMaxFields) : 0;
  result.too_many = field >= kMaxFields;
  return result;
}

// The modifier parameter m = 1 + Shift 1 + Alt 2 + Ctrl 4 (+ kitty's Super 8, Hyper 16,
// Meta 32, which a PC has not, Caps Lock 64, Num Lock 128), with kitty's event sub-field:
// 1 press, 2 repeat (a press to a PC), 3 release.
Stroke stroke_of(const Parameters& parameters, std::size_t field, Modifiers extra) {
  const long bits = std::max(1L, parameters.get(field, 0, 1)) - 1;
  Stroke stroke;
  stroke.mods =
      Modifiers{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0} | extra;
  stroke.caps_lock = (bits & 64) != 0;
  stroke.release = parameters.get(field, 1, 1) == 3;
  return stroke;
}

// ---------------------------------------------------------------------------------------------
// Sequence interpretation

struct Csi {
  std::string_view parameters;  // the parameter bytes, a private marker included
  char final = 0;
};

bool has_private_marker(std::string_view parameters) {
  return !parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?';
}

void interpret_answer(const Csi& csi, std::vector<Decoded>& out) {
  if (csi.parameters[0] != '?') return;
  const auto parameters = parse_parameters(csi.parameters.substr(1));
  if (!parameters) return;
  // The VT510 form adds the page after the column.
  if (csi.final == 'R' && parameters->fields >= 2) {
    out.emplace_back(platform::CursorReport{static_cast<int>(parameters->get(0, 0, 1)),
                                            static_cast<int>(parameters->get(1, 0, 1))});
  } else if (csi.final == 'u') {
    out.emplace_back(KittyFlagsReport{static_cast<int>(parameters->get(0, 0, 0))});
  } else if (csi.final == 'c') {
    out.emplace_back(DeviceAttributesReport{});
  }
}

// CSI ? mode ; value $ y
void interpret_mode_report(std::string_view parameters, std::vector<Decoded>& out) {
  if (parameters.empty() || parameters[0] != '?') return;
  const auto fields = parse_parameters(parameters.substr(1));
  if (!fields || fields->fields != 2) return;
  out.emplace_back(
      ModeReport{static_cast<int>(fields->get(0, 0, 0)), static_cast<int>(fields->get(1, 0, 0))});
}

// CSI row ; column R, whole at the front of `bytes`: its length; 0 when it is not one, npos
// while it may still become one.
std::size_t plain_cursor_report(std::string_view bytes, std::vector<Decoded>& out) {
  if (bytes.size() < 2) return bytes == "\x1b" ? std::string_view::npos : 0;
  if (!bytes.starts_with("\x1b[")) return 0;
  const std::size_t end = bytes.find_first_not_of("0123456789;", 2);
  if (end == std::string_view::npos)
    return bytes.size() < kMaxSequence ? std::string_view::npos : 0;
  if (bytes[end] != 'R') return 0;
  const auto parameters = parse_parameters(bytes.substr(2, end - 2));
  if (!parameters || parameters->fields != 2) return 0;
  out.emplace_back(platform::CursorReport{static_cast<int>(parameters->get(0, 0, 1)),
                                          static_cast<int>(parameters->get(1, 0, 1))});
  return end + 1;
}

// A text key by its Unicode code (the unshifted key for kitty, the typed character for
// xterm's modifyOtherKeys), with the typed text when the terminal sent it.
void emit_text_key(long code, std::optional<char32_t> text, const Stroke& stroke,
                   std::vector<Decoded>& out) {
  if (code >= kKittyKeypadFirst &&
      code < kKittyKeypadFirst + static_cast<long>(kKittyKeypadCharacters.size())) {
    emit_keypad(static_cast<std::uint8_t>(kKittyKeypadCharacters[code - kKittyKeypadFirst]), stroke,
                out);
    return;
  }
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > 0x10FFFF) return;
  char32_t character = static_cast<char32_t>(code);
  if (const pc::LayoutKey* key = code < 0x80 ? pc::layout_key_of(character) : nullptr) {
    const bool letter = key->base >= 'a' && key->base <= 'z';
    const bool upper = stroke.mods.shift != (letter && stroke.caps_lock);
    if (static_cast<unsigned char>(key->base) == code && upper) {
      character = static_cast<unsigned char>(key->shifted);
    }
  }
  // Ctrl and Alt combinations are keys, not text; the text only decides the character.
  if (text && !stroke.mods.ctrl && !stroke.mods.alt) character = *text;
  emit_unicode(character, stroke, out);
}

void interpret_kitty_key(const Parameters& parameters, Modifiers extra, std::vector<Decoded>& out) {
  const long code = parameters.get(0, 0, -1);
  const Stroke stroke = stroke_of(parameters, 1, extra);
  if (const auto named = kitty_named_key(code)) {
    emit_named(*named, stroke, out);
    return;
  }
  std::optional<char32_t> text;
  if (parameters.fields >= 3 && parameters.subfields[2] == 1 && parameters.get(2, 0, -1) > 0) {
    text = static_cast<char32_t>(parameters.get(2, 0, 0));
  }
  emit_text_key(code, text, stroke, out);
}

void interpret_tilde(const Parameters& parameters, char final, Modifiers extra,
                     std::vector<Decoded>& out) {
  const long number = parameters.get(0, 0, -1);
  if (number == kPasteStart || number == kPasteEnd) return;
  if (final == '~' && number == kXtermOtherKey && parameters.fields == 3) {
    emit_text_key(parameters.get(2, 0, -1), std::nullopt, stroke_of(parameters, 1, extra), out);
    return;
  }
  Stroke stroke = stroke_of(parameters, 1, extra);
  auto key = tilde_key(number);
  if (!key) {
    key = shifted_function_key(number);
    if (!key) return;
    stroke.mods = stroke.mods | kShift;
  }
  if (final == '$') stroke.mods = stroke.mods | kShift;
  if (final == '^') stroke.mods = stroke.mods | kCtrl;
  if (final == '@') stroke.mods = stroke.mods | kShift | kCtrl;
  emit_named(*key, stroke, out);
}

// xterm sends a modified F3 as CSI 1;m R, the same bytes as an answer to CSI 6n; we ask with
// CSI ?6n, so an R with row 1 and a column that is a modifier value is taken as the key, and
// any other plain CSI r;c R as a cursor report.
bool is_plain_cursor_report(const Parameters& parameters) {
  if (parameters.fields != 2) return false;
  return parameters.get(0, 0, 1) != 1 || parameters.get(1, 0, 1) > 16;
}

void interpret_csi(const Csi& csi, Modifiers extra, std::vector<Decoded>& out) {
  if (has_private_marker(csi.parameters)) {
    interpret_answer(csi, out);
    return;
  }
  const auto parameters = parse_parameters(csi.parameters);
  if (!parameters) return;
  switch (csi.final) {
    case 'u':
      if (parameters->fields > 0) interpret_kitty_key(*parameters, extra, out);
      return;
    case '~':
    case '$':
    case '^':
    case '@': interpret_tilde(*parameters, csi.final, extra, out); return;
    case 'Z': emit_named(Named::tab, {stroke_of(*parameters, 1, extra).mods | kShift}, out); return;
    default: break;
  }
  if (csi.final == 'R' && is_plain_cursor_report(*parameters)) {
    out.emplace_back(platform::CursorReport{static_cast<int>(parameters->get(0, 0, 1)),
                                            static_cast<int>(parameters->get(1, 0, 1))});
    return;
  }
  if (const auto key = letter_key(csi.final)) {
    emit_named(*key, stroke_of(*parameters, 1, extra), out);
  } else if (const auto arrow = rxvt_arrow(csi.final)) {
    emit_named(*arrow, {extra | kShift}, out);
  }
}

// SS3 keys, also with xterm's modifyFunctionKeys:0 form SS3 m X.
void interpret_ss3(std::string_view parameter_text, char final, Modifiers extra,
                   std::vector<Decoded>& out) {
  const auto parameters = parse_parameters(parameter_text);
  if (!parameters) return;
  const std::size_t modifier_field = parameters->fields > 0 ? parameters->fields - 1 : 0;
  const Stroke stroke = stroke_of(*parameters, modifier_field, extra);
  if (const auto key = letter_key(final)) {
    emit_named(*key, stroke, out);
  } else if (const auto arrow = rxvt_arrow(final)) {
    emit_named(*arrow, {extra | kCtrl}, out);
  } else if (final == 'M') {
    emit_named(Named::enter, stroke, out);
  } else if (final >= 'j' && final <= 'y') {
    // The application keypad: SS3 j is '*', ... SS3 p is '0', ... SS3 y is '9'.
    emit_keypad(static_cast<std::uint8_t>(final - 0x40), stroke, out);
  } else if (final == 'X') {
    emit_character('=', stroke, out);
  }
}

// ---------------------------------------------------------------------------------------------
// Taking one item from the front of the held bytes

struct Step {
  std::size_t used = 0;   // 0: more bytes are needed
  bool overlong = false;  // an escape sequence too long to hold: skip the rest of it
};

bool is_parameter_byte(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool is_intermediate_byte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool is_final_byte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Step decode_front(std::string_view bytes, Modifiers extra, std::vector<Decoded>& out);

// ESC [ [ X: the Linux console's F1-F5.
Step decode_linux_function_key(std::string_view bytes, Modifiers extra, std::vector<Decoded>& out) {
  if (bytes.size() < 4) return {};
  if (const auto key = linux_function_key(bytes[3])) {
    emit_named(*key, {extra}, out);
    return {4};
  }
  return {3};
}

// ESC [ ... : parameter bytes, intermediate bytes, a final byte. A byte outside that grammar
// ends the sequence as garbage, and is then read on its own. Only the first kMaxSequence
// bytes are looked at, so that where a long sequence is cut off does not depend on the reads.
Step decode_csi(std::string_view bytes, Modifiers extra, std::vector<Decoded>& out) {
  if (bytes.size() > 2 && bytes[2] == '[') return decode_linux_function_key(bytes, extra, out);
  const std::string_view window = bytes.substr(0, kMaxSequence);
  std::size_t at = 2;
  while (at < window.size() && is_parameter_byte(static_cast<std::uint8_t>(window[at]))) ++at;
  const std::string_view parameters = window.substr(2, at - 2);
  // rxvt ends a Shift key with '$', which the grammar counts as an intermediate byte.
  if (at < window.size() && window[at] == '$' && is_digits(parameters)) {
    interpret_csi({parameters, '$'}, extra, out);
    return {at + 1};
  }
  while (at < window.size() && is_intermediate_byte(static_cast<std::uint8_t>(window[at]))) ++at;
  if (at == kMaxSequence) return {at, true};
  if (at == window.size()) return {};
  const auto final = static_cast<std::uint8_t>(window[at]);
  if (is_final_byte(final)) {
    const std::string_view intermediates =
        window.substr(2 + parameters.size(), at - 2 - parameters.size());
    if (intermediates.empty()) {
      interpret_csi({parameters, static_cast<char>(final)}, extra, out);
    } else if (intermediates == "$" && final == 'y') {
      interpret_mode_report(parameters, out);
    }
    // Other sequences with intermediate bytes are answers we never ask for.
    return {at + 1};
  }
  if (at == 2) {  // ESC [ and then no sequence: Alt+[
    emit_character('[', {extra | kAlt}, out);
  }
  return {at};
}

bool is_ss3_parameter_byte(char byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

// ESC O ...: SS3, with optional modifier digits. ESC O and then no sequence is Alt+Shift+O.
Step decode_ss3(std::string_view bytes, Modifiers extra, std::vector<Decoded>& out) {
  const std::string_view window = bytes.substr(0, kMaxSequence);
  std::size_t at = 2;
  while (at < window.size() && is_ss3_parameter_byte(window[at])) ++at;
  if (at == kMaxSequence) return {at, true};
  if (at == window.size()) return {};
  const auto final = static_cast<std::uint8_t>(window[at]);
  if (is_final_byte(final)) {
    interpret_ss3(window.substr(2, at - 2), static_cast<char>(final), extra, out);
    return {at + 1};
  }
  if (at == 2) {
    emit_character('O', {extra | kAlt | kShift}, out);
  }
  return {at};
}

// ESC ESC: Alt+Esc, or (rxvt, tmux) Alt with the sequence that follows.
Step decode_double_escape(std::string_view bytes, Modifiers extra, std::vector<Decoded>& out) {
  if (bytes.size() < 3) return {};
  if (bytes[2] == '[' || bytes[2] == 'O') {
    const Step inner = decode_front(bytes.substr(1), extra | kAlt, out);
    return inner.used == 0 ? Step{} : Step{inner.used + 1, inner.overlong};
  }
  emit_named(Named::escape, {extra | kAlt}, out);
  return {2};
}

Step decode_escape(std::string_view bytes, Modifiers extra, std::vector<Decoded>& out) {
  if (bytes.size() < 2) return {};
  switch (bytes[1]) {
    case '[': return decode_csi(bytes, extra, out);
    case 'O': return decode_ss3(bytes, extra, out);
    case kEscape: return decode_double_escape(bytes, extra, out);
    default: break;
  }
  // ESC and a key: that key with Alt.
  const Step inner = decode_front(bytes.substr(1), extra | kAlt, out);
  return inner.used == 0 ? Step{} : Step{inner.used + 1};
}

Step decode_front(std::string_view bytes, Modifiers extra, std::vector<Decoded>& out) {
  const auto byte = static_cast<std::uint8_t>(bytes[0]);
  if (byte == kEscape) return decode_escape(bytes, extra, out);
  if (byte < 0x80) {
    emit_byte_key(byte, extra, out);
    return {1};
  }
  // A terminal's bytes are of unknown origin: only well-formed characters are keys. A
  // character not yet whole waits for its remaining bytes.
  const pc::Utf8Character utf8 = pc::decode_utf8(bytes, pc::Utf8Rule::strict);
  if (utf8.character) emit_unicode(*utf8.character, {extra}, out);
  return {utf8.length};
}

void emit_terminal_key(TerminalKey key, std::vector<Decoded>& out) {
  if (const auto named = named_key_of(key)) {
    emit_named(named->name, {named->shift ? kShift : kNoModifiers}, out);
  }
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences) {
  for (KeySequence& sequence : sequences) {
    if (sequence.bytes.size() >= 2 && sequence.bytes[0] == static_cast<char>(kEscape) &&
        sequence.bytes.size() <= kMaxSequence) {
      sequences_.push_back(std::move(sequence));
    }
  }
}

std::size_t KeyDecoder::match_sequence(std::string_view bytes, std::vector<Decoded>& out) const {
  if (sequences_.empty() || bytes[0] != static_cast<char>(kEscape)) return 0;
  bool may_grow = false;
  for (const KeySequence& sequence : sequences_) {
    if (bytes.starts_with(sequence.bytes)) {
      emit_terminal_key(sequence.key, out);
      return sequence.bytes.size();
    }
    may_grow = may_grow || std::string_view(sequence.bytes).starts_with(bytes);
  }
  return may_grow ? std::string_view::npos : 0;
}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, Clock::time_point at,
                      std::vector<Decoded>& out) {
  if (!bytes.empty()) last_byte_ = at;
  feed(bytes, out);
}

bool KeyDecoder::expire_if_due(Clock::time_point now, std::vector<Decoded>& out) {
  if (!pending() || now - last_byte_ < kEscTimeout) return false;
  expire(out);
  return true;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::decided_at() const {
  if (!pending()) return std::nullopt;
  return last_byte_ + kEscTimeout;
}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, std::vector<Decoded>& out) {
  held_.append(bytes.begin(), bytes.end());
  std::size_t at = 0;
  while (at < held_.size()) {
    if (skipping_garbage_) {
      at += skip_garbage(at);
      continue;
    }
    const std::string_view front = std::string_view(held_).substr(at);
    if (cursor_report_due_) {
      const std::size_t report = plain_cursor_report(front, out);
      if (report == std::string_view::npos) break;
      if (report > 0) {
        cursor_report_due_ = false;
        at += report;
        continue;
      }
    }
    const std::size_t before = out.size();
    const std::size_t matched = match_sequence(front, out);
    if (matched == std::string_view::npos) break;
    if (matched > 0) {
      at += matched;
      continue;
    }
    const std::size_t first = out.size();
    const Step step = decode_front(front, kNoModifiers, out);
    if (step.used == 0) break;
    follow_chord_keys(front.substr(0, step.used), first, out);
    at += step.used;
    skipping_garbage_ = step.overlong;
    // The answers end the wait for the report: the device attributes come last.
    for (std::size_t item = before; item < out.size(); ++item) {
      if (std::holds_alternative<platform::CursorReport>(out[item]) ||
          std::holds_alternative<DeviceAttributesReport>(out[item])) {
        cursor_report_due_ = false;
      }
    }
  }
  held_.erase(0, at);
}

// A kitty terminal reports releases, and the modifiers may go up before the key: Ctrl+] let
// go as Ctrl, then ] would be a plain ] release, which ends the very pause it made. On a PC the
// release is that of Num Lock, so the key pressed as an interruption key is released as one.
void KeyDecoder::follow_chord_keys(std::string_view sequence, std::size_t first,
                                   std::vector<Decoded>& out) {
  if (first + 1 != out.size() || sequence.size() < 3 || !sequence.starts_with("\x1b[") ||
      sequence.back() != 'u') {
    return;
  }
  const auto parameters = parse_parameters(sequence.substr(2, sequence.size() - 3));
  if (!parameters || parameters->fields == 0) return;
  const long number = parameters->get(0, 0, -1);
  auto* event = std::get_if<pc::KeyEvent>(&out.back());
  if (event == nullptr || kitty_named_key(number)) return;
  const auto held = std::find_if(chord_keys_.begin(), chord_keys_.end(),
                                 [&](const ChordKey& chord) { return chord.number == number; });
  if (event->release) {
    if (held == chord_keys_.end()) return;
    event->id = held->id;
    chord_keys_.erase(held);
  } else if (event->id == pc::KeyId::scroll_lock || event->id == pc::KeyId::num_lock ||
             event->id == pc::KeyId::print_screen) {
    if (held == chord_keys_.end()) chord_keys_.push_back({number, event->id});
  }
}

std::size_t KeyDecoder::skip_garbage(std::size_t at) {
  const auto byte = static_cast<std::uint8_t>(held_[at]);
  if (is_parameter_byte(byte) || is_intermediate_byte(byte)) return 1;
  skipping_garbage_ = false;
  return is_final_byte(byte) ? 1 : 0;
}

// No byte came for the time-out: what is held will not grow into a sequence. A lone ESC is the
// Esc key; ESC ESC, ESC [ and ESC O are Alt with Esc, '[' and 'O'; any other partial sequence
// or partial UTF-8 character is dropped, since guessing its keys would invent key presses.
void KeyDecoder::expire(std::vector<Decoded>& out) {
  skipping_garbage_ = false;
  if (held_.size() == 1 && held_[0] == static_cast<char>(kEscape)) {
    emit_byte_key(kEscape, kNoModifiers, out);
  } else if (held_.size() == 2 && held_[0] == static_cast<char>(kEscape)) {
    const auto second = static_cast<std::uint8_t>(held_[1]);
    if (second == kEscape || second == '[' || second == 'O') emit_byte_key(second, kAlt, out);
  }
  held_.clear();
}

}  // namespace gd::terminal
