#include "console/screen/screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "console/errors/errors.h"

namespace gd::screen {

using namespace pc::key_codes;

namespace {

using pc::Cell;
using pc::Geometry;
using pc::kNormalAttribute;

constexpr int kFunctionKeyFieldWidth = 8;
constexpr int kLongestFittedText = 255;
constexpr int kTabWidth = 8;
constexpr int kNarrowColumns = 40;
constexpr Geometry kStandardGeometry{};  // 80 by 25

bool is_usable(Geometry shown) {
  const bool columns_ok = shown.columns == 80 || shown.columns == 40;
  const bool rows_ok = shown.rows == 25 || shown.rows == 43 || shown.rows == 50;
  return columns_ok && rows_ok;
}

int next_tab_stop(int column) { return (column - 1) / kTabWidth * kTabWidth + kTabWidth + 1; }

// The length of the leading run of bytes that redirected output passes on unchanged, each
// one column wide: every byte from 14 up (the bytes it acts on are 0 and 9 to 13). Looks at
// eight bytes at a time, since the whole of a line's text is usually such a run.
std::size_t plain_run(std::string_view bytes) {
  constexpr std::uint8_t kFirstPlain = kCarriageReturn + 1;
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
  std::size_t at = 0;
  for (; at + kWordBytes <= bytes.size(); at += kWordBytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, kWordBytes);
    // Nonzero exactly when some byte of the word is below kFirstPlain.
    if (((word - kOnes * kFirstPlain) & ~word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<std::uint8_t>(bytes[at]) >= kFirstPlain) ++at;
  return at;
}

}  // namespace

Geometry adopt_geometry(std::optional<Geometry> shown) {
  if (!shown) return kStandardGeometry;
  if (is_usable(*shown)) return *shown;
  return Geometry{shown->columns == kNarrowColumns ? kNarrowColumns : kStandardGeometry.columns,
                  kStandardGeometry.rows};
}

Screen::Screen(platform::Display& display, platform::Streams& streams,
               std::function<void()> wait_for_tones)
    : display_(display),
      streams_(streams),
      wait_for_tones_(std::move(wait_for_tones)),
      video_(display.video()) {}

void Screen::start() {
  geometry_ = adopt_geometry(display_.size());
  if (video_.geometry() != geometry_) video_.set_mode(geometry_);
  // Until the first clear, text is written at the terminal's own cursor (see write_teletype);
  // the console's cursor starts at the top as it does after setting a mode.
  row_ = 1;
  column_ = 1;
  output_redirected_ = !streams_.stdout_is_console();
  cursor_shown_ = false;
  sync_cursor();
}

void Screen::clear_screen() {
  display_.end_teletype();
  blank_window_and_last_row();
  row_ = 1;
  column_ = 1;
  sync_cursor();
}

void Screen::place_cursor(int row, int column) {
  const bool in_byte_range = row >= 0 && row <= 255 && column >= 0 && column <= 255;
  const bool row_ok =
      (row >= 1 && row <= window_bottom()) || (row == geometry_.rows && !function_key_line_);
  const bool column_ok = column >= 1 && column <= geometry_.columns;
  if (!in_byte_range || !row_ok || !column_ok) raise_error(error::kIllegalFunctionCall);
  row_ = row;
  column_ = column;
  sync_cursor();
}

void Screen::write_line(std::string_view text) {
  const int column = output_redirected_ ? output_column_ : column_;
  const int free_space = geometry_.columns - column + 1;
  const auto length = static_cast<int>(text.size());
  if (column != 1 && (length > free_space || length > kLongestFittedText)) end_line();
  write_text(text);
  end_line();
}

void Screen::write_text(std::string_view text) {
  if (output_redirected_) {
    write_redirected(text);
    return;
  }
  for (char c : text) write_char(static_cast<std::uint8_t>(c));
}

void Screen::write_char(std::uint8_t code) {
  if (output_redirected_) {
    const char byte = static_cast<char>(code);
    write_redirected(std::string_view(&byte, 1));
    return;
  }
  print(std::string_view(reinterpret_cast<const char*>(&code), 1));
  switch (code) {
    // clang-format off
    case kBell: case kTab: case kLineFeed: case kCursorHome: case kClearScreen:
    case kCarriageReturn: case kCursorRight: case kCursorLeft: case kCursorUp: case kCursorDown:
      act_on_control(code);
      break;
    default:
      write_printable(code);
      // clang-format on
  }
  sync_cursor();
}

void Screen::act_on_control(std::uint8_t code) {
  const int bottom = window_bottom();
  const bool in_window = row_ <= bottom;
  switch (code) {
    case kBell: ring_bell(); break;
    case kTab: write_tab(); break;
    case kLineFeed:
    case kCarriageReturn: line_end(); break;
    case kCursorHome:
      row_ = 1;
      column_ = 1;
      break;
    case kClearScreen: clear_screen(); break;
    case kCursorRight:  // wraps to the next row, never past the bottom of the window
      if (column_ < geometry_.columns) {
        ++column_;
      } else if (in_window && row_ < bottom) {
        ++row_;
        column_ = 1;
      } else {
        column_ = geometry_.columns;
      }
      break;
    case kCursorLeft:  // wraps to the row above, never above the top of the window
      if (column_ > 1) {
        column_ = std::min(column_, geometry_.columns + 1) - 1;
      } else if (in_window && row_ > 1) {
        --row_;
        column_ = geometry_.columns;
      }
      break;
    case kCursorUp:
      if (in_window && row_ > 1) --row_;
      break;
    case kCursorDown:
      if (row_ < bottom) ++row_;
      break;
  }
}

void Screen::echo_char(std::uint8_t code) {
  write_printable(code);
  sync_cursor();
}

void Screen::write_printable(std::uint8_t code) {
  if (column_ > geometry_.columns) line_end();
  video_.put(row_, column_, Cell{code, kNormalAttribute});
  ++column_;
}

void Screen::write_tab() {
  do {
    write_printable(' ');
  } while ((column_ - 1) % kTabWidth != 0);
}

// The bytes between a 0 (dropped) and a line end (written as CR LF) go to standard output
// as they are, in one piece; the column counter steps over the plain runs whole.
void Screen::write_redirected(std::string_view bytes) {
  std::size_t run_start = 0;
  auto write_run = [&](std::size_t end) {
    if (end > run_start) streams_.write_stdout(bytes.substr(run_start, end - run_start));
    run_start = end + 1;
  };
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const std::size_t plain = plain_run(bytes.substr(at));
    output_column_ += static_cast<int>(plain);
    at += plain;
    if (at == bytes.size()) break;
    switch (static_cast<std::uint8_t>(bytes[at])) {
      case kNul: write_run(at); break;
      case kLineFeed:
      case kCarriageReturn:
        write_run(at);
        write_redirected_line_end();
        break;
      case kTab: output_column_ = next_tab_stop(output_column_); break;
      case kCursorHome:
      case kClearScreen: output_column_ = 1; break;
      default: ++output_column_;
    }
  }
  write_run(bytes.size());
}

void Screen::write_redirected_line_end() {
  streams_.write_stdout("\r\n");
  output_column_ = 1;
}

void Screen::end_line() {
  if (output_redirected_) {
    write_redirected_line_end();
    return;
  }
  print("\r");
  line_end();
}

void Screen::line_end() {
  const int bottom = window_bottom();
  if (row_ == geometry_.rows) row_ = bottom;
  if (row_ == bottom) {
    video_.scroll_up(1, bottom, kNormalAttribute);
  } else {
    ++row_;
  }
  column_ = 1;
  sync_cursor();
}

void Screen::move_left() {
  if (column_ > 1) {
    column_ = std::min(column_, geometry_.columns + 1) - 1;
  } else if (row_ > 1) {
    --row_;
    column_ = geometry_.columns;
  }
  sync_cursor();
}

void Screen::set_cursor(int row, int column) {
  row_ = std::clamp(row, 1, geometry_.rows);
  column_ = std::clamp(column, 1, geometry_.columns);
  sync_cursor();
}

void Screen::show_cursor(pc::CursorShape shape) {
  cursor_shown_ = true;
  cursor_shape_ = shape;
  sync_cursor();
}

void Screen::hide_cursor() {
  cursor_shown_ = false;
  sync_cursor();
}

void Screen::give_back() {
  if (function_key_line_) set_function_key_line(false);
  show_cursor(start_shape_);
}

void Screen::write_teletype(std::string_view bytes) {
  if (output_redirected_) {
    streams_.write_stdout(bytes);
    return;
  }
  // Before the first clear the terminal shows what it showed before the program (or what a
  // child left): the text goes there, at the terminal's own cursor.
  const bool at_terminal_cursor = display_.teletype();
  std::string passed;
  for (char c : bytes) {
    const auto code = static_cast<std::uint8_t>(c);
    switch (code) {
      case kBell:
        if (at_terminal_cursor) display_.write_teletype(std::exchange(passed, {}));
        ring_bell();
        continue;
      case kBackspace: column_ = std::max(1, std::min(column_, geometry_.columns) - 1); break;
      case kLineFeed: teletype_line_feed(); break;
      case kCarriageReturn: column_ = 1; break;
      default:
        if (column_ > geometry_.columns) {
          column_ = 1;
          teletype_line_feed();
        }
        video_.put(row_, column_, Cell{code, kNormalAttribute});
        ++column_;
    }
    if (at_terminal_cursor) passed.push_back(c);
  }
  if (at_terminal_cursor) display_.write_teletype(passed);
  sync_cursor();
}

void Screen::teletype_line_feed() {
  if (row_ < geometry_.rows) {
    ++row_;
  } else {
    video_.scroll_up(1, geometry_.rows, kNormalAttribute);
  }
}

void Screen::set_function_key_line(bool on) {
  function_key_line_ = on;
  draw_last_row();
}

void Screen::echo_to_printer(std::string_view bytes) { print(bytes); }

void Screen::ring_bell() {
  if (wait_for_tones_) wait_for_tones_();
  streams_.ring_bell();
}

void Screen::blank_window_and_last_row() {
  video_.blank(1, 1, window_bottom(), geometry_.columns, kNormalAttribute);
  draw_last_row();
}

// One field of 8 columns per function key: its number, then blanks.
void Screen::draw_last_row() {
  const int last = geometry_.rows;
  video_.blank(last, 1, last, geometry_.columns, kNormalAttribute);
  if (!function_key_line_ || !display_.shows_function_key_line()) return;
  const int keys = geometry_.columns / kFunctionKeyFieldWidth;
  for (int key = 1; key <= keys; ++key) {
    const std::string number = std::to_string(key);
    int column = (key - 1) * kFunctionKeyFieldWidth + 1;
    for (char digit : number) {
      video_.put(last, column++, Cell{static_cast<std::uint8_t>(digit), kNormalAttribute});
    }
  }
}

void Screen::sync_cursor() {
  video_.cursor.row = row_;
  // Resting after the last column, the cursor is drawn on the last column.
  video_.cursor.column = std::min(column_, geometry_.columns);
  video_.cursor.visible = cursor_shown_;
  video_.cursor.shape = cursor_shape_;
}

// Copies what the screen shows to the printer while print echo is on; every carriage return
// there is followed by a line feed.
void Screen::print(std::string_view bytes) {
  if (!print_echo_) return;
  std::string out;
  out.reserve(bytes.size() + 1);
  for (char c : bytes) {
    out.push_back(c);
    if (c == '\r') out.push_back('\n');
  }
  if (const platform::DeviceFailure failure = streams_.write_printer(out);
      failure != platform::DeviceFailure::none) {
    raise_error(error_of_device_failure(failure));
  }
}

}  // namespace gd::screen
