// The line editor. The text is laid out from the anchor in reading order; the editor moves
// the screen cursor relative to where it stands, so a scroll of the text window (which moves
// the anchor up a row) needs no bookkeeping:
//
//   row 24: ...prompt [ 67 ............. 80 ]      <- index 0 at column 67
//   row 25?  no: at index 14 the cursor rests after column 80, the editor writes the cell
//            under it again, write_char makes the line end, the window scrolls, and the
//            text goes on at column 1 of row 24.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "console/entry/entry.h"
#include "console/errors/errors.h"

namespace gd::entry {
namespace {

using namespace pc::key_codes;

constexpr std::size_t kGroupSize = 16;
constexpr std::uint8_t kNullStandIn = 254;  // what a byte 0 of redirected input is taken as
constexpr std::size_t kTabWidth = 8;

// clang-format off
enum class Action {
  text, enter, backspace, del, left, right, home, end, word_left, word_right, erase_to_end,
  erase_all, tab, toggle_insert, toggle_function_keys, nothing, ctrl_break, refuse, ignore,
};
// clang-format on

// The control characters that are typed as text, shown by their glyphs.
bool is_text_control(std::uint8_t code) {
  switch (code) {
    // clang-format off
    case control_of('A'): case control_of('D'): case control_of('O'): case control_of('P'):
    case control_of('Q'): case control_of('S'): case control_of('V'): case control_of('W'):
    case control_of('X'): case control_of('Y'): case control_of('Z'): return true;
    // clang-format on
    default: return false;
  }
}

Action action_of_character(std::uint8_t code) {
  if (code >= ' ' || is_text_control(code)) return Action::text;
  switch (code) {
    case kCarriageReturn: return Action::enter;
    case kBackspace: return Action::backspace;
    case kCursorLeft: return Action::left;
    case kCursorRight: return Action::right;
    case kCursorHome: return Action::home;  // Ctrl+K
    case control_of('N'): return Action::end;
    case control_of('B'): return Action::word_left;
    case control_of('F'): return Action::word_right;
    case control_of('E'): return Action::erase_to_end;
    case kEscape:
    case control_of('U'): return Action::erase_all;
    case kTab: return Action::tab;
    case control_of('R'): return Action::toggle_insert;
    case control_of('T'): return Action::toggle_function_keys;
    case kLineFeed: return Action::nothing;
    case control_of('C'): return Action::ctrl_break;
    default: return Action::refuse;  // Ctrl+G, Ctrl+L, kCursorUp, kCursorDown
  }
}

bool is_refused_scan(std::uint8_t scan) {
  if ((scan >= kScanQ && scan <= kScanP) || (scan >= kScanA && scan <= kScanL) ||
      (scan >= kScanZ && scan <= kScanM)) {
    return true;  // Alt+letter
  }
  if (scan >= kScanShiftF1 && scan <= kScanAltF10) return true;   // F1 to F10 with a modifier
  if (scan >= kScanAlt1 && scan <= kScanAltEquals) return true;   // Alt+digit, Alt+-, Alt+=
  if (scan >= kScanShiftF11 && scan <= kScanAltF12) return true;  // F11, F12 with a modifier
  switch (scan) {
    // clang-format off
    case kScanUp: case kScanDown: case kScanCtrlHome: case kScanCtrlPageDown:
    case kScanPageUp: case kScanPageDown: case kScanCtrlPageUp:
    case kScanTab:  // Shift+Tab
    case kScan2:    // Ctrl+2
    case kScanCtrlPrintScreen:
      return true;
    // clang-format on
    default: return false;
  }
}

Action action_of_scan(std::uint8_t scan) {
  switch (scan) {
    case kScanDelete: return Action::del;
    case kScanLeft: return Action::left;
    case kScanRight: return Action::right;
    case kScanHome: return Action::home;
    case kScanEnd: return Action::end;
    case kScanCtrlLeft: return Action::word_left;
    case kScanCtrlRight: return Action::word_right;
    case kScanCtrlEnd: return Action::erase_to_end;
    case kScanInsert: return Action::toggle_insert;
    default: return is_refused_scan(scan) ? Action::refuse : Action::ignore;
  }
}

bool is_word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool clears_insert(Action action) {
  switch (action) {
    // clang-format off
    case Action::enter: case Action::left: case Action::right: case Action::home:
    case Action::end: case Action::word_left: case Action::word_right:
    case Action::erase_to_end: case Action::erase_all: case Action::nothing:
      return true;
    // clang-format on
    default: return false;
  }
}

// A key as the editor sees it: a character or an extended key's scan code.
struct EditKey {
  Action action;
  std::uint8_t character = 0;
};

class LineEditor {
 public:
  explicit LineEditor(console::Console& console)
      : screen_(console.screen),
        keys_(console.keys),
        from_keyboard_(!console.keys.input_redirected()),
        echo_(from_keyboard_ || !console.screen.output_redirected()) {}

  std::string edit();

 private:
  std::optional<EditKey> next_key();
  EditKey wait_for_key();
  EditKey read_redirected_key();
  bool another_key_waiting();
  void apply(const EditKey& key);
  void flush_group();
  void insert_or_overwrite(std::string_view characters);

  // One function per editing action.
  void erase_before_cursor();
  void erase_at_cursor();
  void move_left();
  void move_right();
  void move_word_left();
  void move_word_right();
  void erase_to_end();
  void erase_all();
  void add_tab_blanks();
  void toggle_function_key_line();
  [[noreturn]] void ctrl_break();
  void refuse();
  void finish();

  void erase(std::size_t first, std::size_t count);

  void change(std::size_t first_changed, std::size_t old_length);
  void move_cursor(std::size_t position);
  void move_screen_to(std::size_t position);
  void settle_resting_cursor();
  void write_cell(std::size_t position);
  std::uint8_t cell_at(std::size_t position) const;

  screen::Screen& screen_;
  keyboard::KeyReader& keys_;
  const bool from_keyboard_;
  const bool echo_;
  std::string text_;
  std::size_t cursor_ = 0;  // index into the text
  std::size_t shown_ = 0;   // the index whose cell the screen cursor stands on
  bool insert_ = false;
  bool done_ = false;
  std::string group_;  // text characters read but not yet applied
};

std::string LineEditor::edit() {
  // A cursor resting after the last column goes to the next row first, so that the anchor is
  // a real cell.
  if (echo_ && screen_.column() > screen_.columns()) {
    screen_.echo_char(' ');
    screen_.move_left();
  }
  while (!done_) {
    const EditKey key = wait_for_key();
    if (key.action == Action::text) {
      if (group_.size() == kGroupSize) flush_group();
      group_.push_back(static_cast<char>(key.character));
      if (!another_key_waiting()) flush_group();
      continue;
    }
    flush_group();
    apply(key);
  }
  finish();
  return text_;
}

// From the keyboard: the cursor shown, the interruption check made over and over while no
// key waits. From redirected input: the next byte.
EditKey LineEditor::wait_for_key() {
  if (!from_keyboard_) return read_redirected_key();
  for (;;) {
    if (auto key = next_key()) return *key;
    screen_.show_cursor(insert_ ? pc::kBlockCursor : pc::kUnderlineCursor);
    keys_.check_interrupt_keys();
    if (!keys_.key_waiting()) keys_.wait();
  }
}

std::optional<EditKey> LineEditor::next_key() {
  const auto key = keys_.take_key();
  if (!key) return std::nullopt;
  screen_.hide_cursor();
  if (keyboard::is_extended(*key)) return EditKey{action_of_scan(key->scan)};
  if (key->character == kLostCharacter) return EditKey{Action::ignore};
  return EditKey{action_of_character(key->character), key->character};
}

// A file written on this host ends its lines with a line feed alone, one written on DOS with
// a carriage return and a line feed; both end the line, the second as one line end. At the
// keyboard Ctrl+J stays what it was (nothing), and a file of carriage returns alone reads as
// it always did.
EditKey LineEditor::read_redirected_key() {
  const bool after_carriage_return = keys_.after_carriage_return();
  const auto byte = keys_.read_byte();
  if (!byte) raise_error(error::kInputPastEndOfFile);
  if (*byte == 0) return EditKey{Action::text, kNullStandIn};
  if (*byte == kLineFeed) {
    return EditKey{after_carriage_return ? Action::nothing : Action::enter, *byte};
  }
  return EditKey{action_of_character(*byte), *byte};
}

// Redirected input is never looked ahead: a group waits for its 17th character or for a key
// that is not text.
bool LineEditor::another_key_waiting() { return !from_keyboard_ || keys_.key_waiting(); }

void LineEditor::flush_group() {
  if (group_.empty()) return;
  const std::string group = std::exchange(group_, {});
  insert_or_overwrite(group);
}

void LineEditor::insert_or_overwrite(std::string_view characters) {
  const std::size_t grown = insert_ ? text_.size() + characters.size()
                                    : std::max(text_.size(), cursor_ + characters.size());
  if (grown > kLongestLine) {
    refuse();
    return;
  }
  const std::size_t old_length = text_.size();
  const std::size_t first = cursor_;
  if (insert_) {
    text_.insert(cursor_, characters);
  } else {
    text_.replace(cursor_, std::min(characters.size(), text_.size() - cursor_), characters);
  }
  cursor_ += characters.size();
  change(first, old_length);
}

void LineEditor::apply(const EditKey& key) {
  switch (key.action) {
    case Action::enter: done_ = true; break;
    case Action::backspace: erase_before_cursor(); break;
    case Action::del: erase_at_cursor(); break;
    case Action::left: move_left(); break;
    case Action::right: move_right(); break;
    case Action::home: move_cursor(0); break;
    case Action::end: move_cursor(text_.size()); break;
    case Action::word_left: move_word_left(); break;
    case Action::word_right: move_word_right(); break;
    case Action::erase_to_end: erase_to_end(); break;
    case Action::erase_all: erase_all(); break;
    case Action::tab: add_tab_blanks(); break;
    case Action::toggle_insert: insert_ = !insert_; break;
    case Action::toggle_function_keys: toggle_function_key_line(); break;
    case Action::ctrl_break: ctrl_break();
    case Action::refuse: refuse(); break;
    case Action::text:  // applied in groups before any other key
    case Action::nothing:
    case Action::ignore: break;
  }
  if (clears_insert(key.action)) insert_ = false;
}

// At position 0 the character under the cursor goes instead, if there is one.
void LineEditor::erase_before_cursor() {
  if (cursor_ > 0) {
    --cursor_;
    erase(cursor_, 1);
  } else if (!text_.empty()) {
    erase(0, 1);
  }
}

void LineEditor::erase_at_cursor() {
  if (cursor_ < text_.size()) erase(cursor_, 1);
}

void LineEditor::move_left() {
  if (cursor_ > 0) move_cursor(cursor_ - 1);
}

// At the end of the text it appends a blank, as if one had been typed.
void LineEditor::move_right() {
  if (cursor_ < text_.size()) {
    move_cursor(cursor_ + 1);
  } else {
    insert_or_overwrite(" ");
  }
}

// To the start of the word before the cursor: over the separators, then over the word.
void LineEditor::move_word_left() {
  std::size_t position = cursor_;
  while (position > 0 && !is_word_character(text_[position - 1])) --position;
  while (position > 0 && is_word_character(text_[position - 1])) --position;
  move_cursor(position);
}

// To the start of the next word: over the rest of this word, then over the separators.
void LineEditor::move_word_right() {
  std::size_t position = cursor_;
  while (position < text_.size() && is_word_character(text_[position])) ++position;
  while (position < text_.size() && !is_word_character(text_[position])) ++position;
  move_cursor(position);
}

void LineEditor::erase_to_end() {
  if (cursor_ < text_.size()) erase(cursor_, std::string::npos);
}

void LineEditor::erase_all() {
  cursor_ = 0;
  erase(0, std::string::npos);
}

// Blanks up to the next multiple of 8 from the start of the text, refused as a whole when
// they do not fit.
void LineEditor::add_tab_blanks() {
  insert_or_overwrite(std::string(kTabWidth - cursor_ % kTabWidth, ' '));
}

void LineEditor::toggle_function_key_line() {
  screen_.set_function_key_line(!screen_.function_key_line());
}

// The whole text stands on the screen before the break report.
void LineEditor::ctrl_break() {
  move_cursor(text_.size());
  break_ending();
}

void LineEditor::erase(std::size_t first, std::size_t count) {
  const std::size_t old_length = text_.size();
  text_.erase(first, count);
  change(first, old_length);
}

void LineEditor::refuse() { screen_.ring_bell(); }

// The text stays as shown; the caller's next output continues from where the cursor stood.
// The whole text then goes once where the console's output goes: to a redirected standard
// output, or to the printer while print echo is on, which never copies redirected output.
void LineEditor::finish() {
  screen_.hide_cursor();
  if (screen_.output_redirected()) {
    screen_.write_text(text_);
  } else if (screen_.print_echo() && !text_.empty()) {
    screen_.echo_to_printer(text_);
  }
}

// Rewrites from the first changed position to the end, blanks what a shorter text no longer
// covers, and puts the cursor back on its cell.
void LineEditor::change(std::size_t first_changed, std::size_t old_length) {
  if (!echo_) {
    shown_ = cursor_;
    return;
  }
  move_screen_to(first_changed);
  const std::size_t covered = std::max(text_.size(), old_length);
  while (shown_ < covered) write_cell(shown_);
  move_screen_to(cursor_);
  settle_resting_cursor();
}

void LineEditor::move_cursor(std::size_t position) {
  cursor_ = position;
  if (!echo_) {
    shown_ = cursor_;
    return;
  }
  move_screen_to(position);
  settle_resting_cursor();
}

// Moving right writes the characters again; moving left uses the one-cell-left move.
void LineEditor::move_screen_to(std::size_t position) {
  while (shown_ > position) {
    screen_.move_left();
    --shown_;
  }
  while (shown_ < position) write_cell(shown_);
}

// The cursor must stand on the cell where the next character goes, never after the last
// column: writing that cell again makes the line end (and the scroll) now.
void LineEditor::settle_resting_cursor() {
  if (screen_.column() <= screen_.columns()) return;
  screen_.echo_char(cell_at(cursor_));
  screen_.move_left();
}

void LineEditor::write_cell(std::size_t position) {
  screen_.echo_char(cell_at(position));
  shown_ = position + 1;
}

std::uint8_t LineEditor::cell_at(std::size_t position) const {
  return position < text_.size() ? static_cast<std::uint8_t>(text_[position]) : ' ';
}

}  // namespace

std::string edit_line(console::Console& console) { return LineEditor(console).edit(); }

}  // namespace gd::entry
