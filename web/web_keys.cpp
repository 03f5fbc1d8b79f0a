#include "web/web_keys.h"

#include <optional>

#include "console/pc/utf8.h"

namespace gd::web {
namespace {

// The kitty protocol's key numbers: Unicode code points for text keys (the unshifted
// character of the US layout), private-use numbers for the rest; the legacy forms CSI 1 ; m X
// and CSI n ; m ~ for the function, cursor and editing keys. A keypad key has a second number
// for Num Lock off.
struct WebKey {
  std::string_view code;
  long number;
  char final = 'u';
  long number_without_num_lock = 0;
};

// clang-format off
constexpr WebKey kWebKeys[] = {
    {"Backquote", '`'}, {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['},
    {"BracketRight", ']'}, {"Backslash", '\\'}, {"Semicolon", ';'}, {"Quote", '\''},
    {"Comma", ','}, {"Period", '.'}, {"Slash", '/'}, {"Space", ' '},
    {"Digit0", '0'}, {"Digit1", '1'}, {"Digit2", '2'}, {"Digit3", '3'}, {"Digit4", '4'},
    {"Digit5", '5'}, {"Digit6", '6'}, {"Digit7", '7'}, {"Digit8", '8'}, {"Digit9", '9'},
    {"KeyA", 'a'}, {"KeyB", 'b'}, {"KeyC", 'c'}, {"KeyD", 'd'}, {"KeyE", 'e'}, {"KeyF", 'f'},
    {"KeyG", 'g'}, {"KeyH", 'h'}, {"KeyI", 'i'}, {"KeyJ", 'j'}, {"KeyK", 'k'}, {"KeyL", 'l'},
    {"KeyM", 'm'}, {"KeyN", 'n'}, {"KeyO", 'o'}, {"KeyP", 'p'}, {"KeyQ", 'q'}, {"KeyR", 'r'},
    {"KeyS", 's'}, {"KeyT", 't'}, {"KeyU", 'u'}, {"KeyV", 'v'}, {"KeyW", 'w'}, {"KeyX", 'x'},
    {"KeyY", 'y'}, {"KeyZ", 'z'},
    {"Escape", 27}, {"Enter", 13}, {"Tab", 9}, {"Backspace", 127},
    {"CapsLock", 57358}, {"ScrollLock", 57359}, {"NumLock", 57360}, {"PrintScreen", 57361},
    {"Pause", 57362}, {"ShiftLeft", 57441}, {"ControlLeft", 57442}, {"AltLeft", 57443},
    {"ShiftRight", 57447}, {"ControlRight", 57448}, {"AltRight", 57449},
    {"F1", 1, 'P'}, {"F2", 1, 'Q'}, {"F3", 1, 'R'}, {"F4", 1, 'S'}, {"F5", 15, '~'},
    {"F6", 17, '~'}, {"F7", 18, '~'}, {"F8", 19, '~'}, {"F9", 20, '~'}, {"F10", 21, '~'},
    {"F11", 23, '~'}, {"F12", 24, '~'},
    {"ArrowUp", 1, 'A'}, {"ArrowDown", 1, 'B'}, {"ArrowRight", 1, 'C'}, {"ArrowLeft", 1, 'D'},
    {"Home", 1, 'H'}, {"End", 1, 'F'}, {"PageUp", 5, '~'}, {"PageDown", 6, '~'},
    {"Insert", 2, '~'}, {"Delete", 3, '~'},
    {"Numpad0", 57399, 'u', 57425}, {"Numpad1", 57400, 'u', 57424},
    {"Numpad2", 57401, 'u', 57420}, {"Numpad3", 57402, 'u', 57422},
    {"Numpad4", 57403, 'u', 57417}, {"Numpad5", 57404, 'u', 57427},
    {"Numpad6", 57405, 'u', 57418}, {"Numpad7", 57406, 'u', 57423},
    {"Numpad8", 57407, 'u', 57419}, {"Numpad9", 57408, 'u', 57421},
    {"NumpadDecimal", 57409, 'u', 57426},
    {"NumpadDivide", 57410}, {"NumpadMultiply", 57411}, {"NumpadSubtract", 57412},
    {"NumpadAdd", 57413}, {"NumpadEnter", 57414},
};
// clang-format on

const WebKey* web_key_of(std::string_view code) {
  for (const WebKey& key : kWebKeys) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

// 1 + Shift 1 + Alt 2 + Ctrl 4 + Caps Lock 64 + Num Lock 128.
int modifiers_of(const BrowserKey& key) {
  return 1 + (key.shift ? 1 : 0) + (key.alt ? 2 : 0) + (key.ctrl ? 4 : 0) +
         (key.caps_lock ? 64 : 0) + (key.num_lock ? 128 : 0);
}

int event_of(BrowserKey::Type type) {
  switch (type) {
    case BrowserKey::Type::press: return 1;
    case BrowserKey::Type::repeat: return 2;
    case BrowserKey::Type::release: return 3;
  }
  return 1;
}

// A key of the main block, whose US character the table gives as its number.
bool is_text_key(const WebKey& key) {
  return key.final == 'u' && key.number >= ' ' && key.number < 0x7F;
}

// KeyboardEvent.key when it is one character; names such as "Dead" or "Shift" are none.
std::optional<char32_t> character_of(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const pc::Utf8Character utf8 = pc::decode_utf8(key, pc::Utf8Rule::lenient);
  if (!utf8.character || utf8.length != key.size() || *utf8.character < ' ' ||
      *utf8.character == 0x7F) {
    return std::nullopt;
  }
  return utf8.character;
}

char32_t lower_case(char32_t character) {
  return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}

bool is_letter(char32_t character) { return character >= 'a' && character <= 'z'; }

std::string sequence(long number, const BrowserKey& key, char final,
                     std::optional<char32_t> text = {}) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "literal" + a temporary
  // string once it is inlined.
  std::string out = "\x1b[";
  out += std::to_string(number);
  out += ';';
  out += std::to_string(modifiers_of(key));
  out += ':';
  out += std::to_string(event_of(key.type));
  if (text) {
    out += ';';
    out += std::to_string(static_cast<long>(*text));
  }
  out += final;
  return out;
}

}  // namespace

std::string kitty_sequence_of(const BrowserKey& key) {
  const WebKey* known = web_key_of(key.code);
  if (known != nullptr && !is_text_key(*known)) {
    const long number = !key.num_lock && known->number_without_num_lock != 0
                            ? known->number_without_num_lock
                            : known->number;
    return sequence(number, key, known->final);
  }
  const std::optional<char32_t> character = character_of(key.key);
  // A dead key or an input method's key types nothing yet; what it composes comes later.
  if (!character && !key.key.empty() && key.type != BrowserKey::Type::release) return {};
  BrowserKey chord = key;
  if (key.alt_graph) chord.ctrl = chord.alt = false;
  const long position = known != nullptr ? known->number : -1;
  long number = position;
  if (chord.ctrl || chord.alt) {
    if (character && is_letter(lower_case(*character)))
      number = static_cast<long>(lower_case(*character));
  } else if (position < 0 && character) {
    number = static_cast<long>(lower_case(*character));
  }
  if (number < 0) return {};
  if (chord.alt && !chord.ctrl && number == 't') {
    chord.alt = false;
    chord.ctrl = true;
  }
  const bool typed = !chord.ctrl && !chord.alt && key.type != BrowserKey::Type::release;
  return sequence(number, chord, 'u', typed ? character : std::nullopt);
}

}  // namespace gd::web
