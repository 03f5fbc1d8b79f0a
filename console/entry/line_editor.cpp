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

using platform::PcKey;

constexpr std::size_t kGroupSize = 16;
constexpr std::uint8_t kNullStandIn = 254;
constexpr std::uint8_t kLostCharacter = 253;

enum class Action {
  text, enter, backspace, del, left, right, home, end, word_left, word_right, erase_to_end,
  erase_all, tab, toggle_insert, toggle_function_keys, nothing, ctrl_break, refuse, ignore,
};

bool is_text_control(std::uint8_t code) {
  switch (code) {
    case 1: case 4: case 15: case 16: case 17: case 19: case 22: case 23: case 24: case 25:
    case 26: return true;
    default: return false;
  }
}

Action action_of_character(std::uint8_t code) {
  if (code >= 32 || is_text_control(code)) return Action::text;
  switch (code) {
    case 13: return Action::enter;
    case 8: return Action::backspace;
    case 29: return Action::left;
    case 28: return Action::right;
    case 11: return Action::home;
    case 14: return Action::end;
    case 2: return Action::word_left;
    case 6: return Action::word_right;
    case 5: return Action::erase_to_end;
    case 27:
    case 21: return Action::erase_all;
    case 9: return Action::tab;
    case 18: return Action::toggle_insert;
    case 20: return Action::toggle_function_keys;
    case 10: return Action::nothing;
    case 3: return Action::ctrl_break;
    default: return Action::refuse;  // 7, 12, 30, 31
  }
}

bool is_refused_scan(std::uint8_t scan) {
  if ((scan >= 0x10 && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
      (scan >= 0x2C && scan <= 0x32)) {
    return true;  // Alt+letter
  }
  if (scan >= 0x54 && scan <= 0x71) return true;  // F1 to F10 with Shift, Ctrl or Alt
  if (scan >= 0x78 && scan <= 0x83) return true;  // Alt+digit, Alt+minus, Alt+equals
  if (scan >= 0x87 && scan <= 0x8C) return true;  // F11 and F12 with Shift, Ctrl or Alt
  switch (scan) {
    case 0x48: case 0x50: case 0x77: case 0x76:  // Up, Down, Ctrl+Home, Ctrl+PgDn
    case 0x49: case 0x51: case 0x84:              // PgUp, PgDn, Ctrl+PgUp
    case 0x0F: case 0x03: case 0x72:              // Shift+Tab, Ctrl+2, Ctrl+PrtSc
      return true;
    default: return false;
  }
}

Action action_of_scan(std::uint8_t scan) {
  switch (scan) {
    case 0x53: return Action::del;
    case 0x4B: return Action::left;
    case 0x4D: return Action::right;
    case 0x47: return Action::home;
    case 0x4F: return Action::end;
    case 0x73: return Action::word_left;
    case 0x74: return Action::word_right;
    case 0x75: return Action::erase_to_end;
    case 0x52: return Action::toggle_insert;
    default: return is_refused_scan(scan) ? Action::refuse : Action::ignore;
  }
}

bool is_word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool clears_insert(Action action) {
  switch (action) {
    case Action::enter: case Action::left: case Action::right: case Action::home:
    case Action::end: case Action::word_left: case Action::word_right:
    case Action::erase_to_end: case Action::erase_all: case Action::nothing:
      return true;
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
  void refuse();
  void finish();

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
  std::size_t cursor_ = 0;   // index into the text
  std::size_t shown_ = 0;    // the index whose cell the screen cursor stands on
  bool insert_ = false;
  bool done_ = false;
  std::string group_;        // text characters read but not yet applied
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
    screen_.show_cursor(insert_ ? platform::kBlockCursor : platform::kUnderlineCursor);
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

EditKey LineEditor::read_redirected_key() {
  const auto byte = keys_.read_byte();
  if (!byte) raise_error(error::kInputPastEndOfFile);
  if (*byte == 0) return EditKey{Action::text, kNullStandIn};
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
  const std::size_t old_length = text_.size();
  switch (key.action) {
    case Action::enter: done_ = true; break;
    case Action::backspace:
      if (cursor_ > 0) {
        text_.erase(--cursor_, 1);
        change(cursor_, old_length);
      } else if (!text_.empty()) {
        text_.erase(0, 1);
        change(0, old_length);
      }
      break;
    case Action::del:
      if (cursor_ < text_.size()) {
        text_.erase(cursor_, 1);
        change(cursor_, old_length);
      }
      break;
    case Action::left:
      if (cursor_ > 0) move_cursor(cursor_ - 1);
      break;
    case Action::right:
      if (cursor_ < text_.size()) {
        move_cursor(cursor_ + 1);
      } else {
        insert_or_overwrite(" ");
      }
      break;
    case Action::home: move_cursor(0); break;
    case Action::end: move_cursor(text_.size()); break;
    case Action::word_left: {
      std::size_t position = cursor_;
      while (position > 0 && !is_word_character(text_[position - 1])) --position;
      while (position > 0 && is_word_character(text_[position - 1])) --position;
      move_cursor(position);
      break;
    }
    case Action::word_right: {
      std::size_t position = cursor_;
      while (position < text_.size() && is_word_character(text_[position])) ++position;
      while (position < text_.size() && !is_word_character(text_[position])) ++position;
      move_cursor(position);
      break;
    }
    case Action::erase_to_end:
      if (cursor_ < text_.size()) {
        text_.erase(cursor_);
        change(cursor_, old_length);
      }
      break;
    case Action::erase_all:
      text_.clear();
      cursor_ = 0;
      change(0, old_length);
      break;
    case Action::tab:
      insert_or_overwrite(std::string(8 - cursor_ % 8, ' '));
      break;
    case Action::toggle_insert: insert_ = !insert_; break;
    case Action::toggle_function_keys:
      screen_.set_function_key_line(!screen_.function_key_line());
      break;
    case Action::ctrl_break:
      move_cursor(text_.size());
      break_ending();
    case Action::refuse: refuse(); break;
    case Action::text:  // applied in groups before any other key
    case Action::nothing:
    case Action::ignore: break;
  }
  if (clears_insert(key.action)) insert_ = false;
}

void LineEditor::refuse() { screen_.ring_bell(); }

// The text stays as shown; the caller's next output continues from where the cursor stood.
// The whole text then goes once where the console's output goes: to a redirected standard
// output, or to the printer while print echo is on, which never copies redirected output.
void LineEditor::finish() {
  screen_.hide_cursor();
  if (screen_.output_redirected()) {
    for (char c : text_) screen_.write_char(static_cast<std::uint8_t>(c));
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
