// The console's character screen: a text window of rows 1 to rows-1 that scrolls, a last row
// that never does, the cursor, output redirection, the print echo and the function-key line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "console/platform/platform.h"

namespace gd::screen {

// The geometry the console adopts for a display of `shown` size: 40 or 80 columns with 25, 43
// or 50 rows are kept; anything else gets the standard 25 rows (40 columns if it showed 40).
pc::Geometry adopt_geometry(std::optional<pc::Geometry> shown);

class Screen {
 public:
  // `wait_for_tones` blocks while the tone player plays: the bell waits for it.
  Screen(platform::Display& display, platform::Streams& streams,
         std::function<void()> wait_for_tones);

  // Adopts the display as found: its geometry (setting a standard mode where needed) and
  // whether standard output is the console.
  void start();

  void clear_screen();
  void place_cursor(int row, int column);
  void write_line(std::string_view text);
  void write_char(std::uint8_t code);
  // `write_char` for each byte of `text`; to a redirected standard output the text goes in
  // runs, not a byte at a time.
  void write_text(std::string_view text);
  void end_line();

  // The line editor's echo: one character shown by its glyph on the screen, whatever its
  // code, also when output is redirected, and not copied to the printer.
  void echo_char(std::uint8_t code);
  // The console bell; waits first while tones play.
  void ring_bell();
  // The line editor's one-cell-left move: from column 1 to the last column of the row above.
  void move_left();
  // Where the cursor is after another program moved it (1-based, clipped to the screen).
  void set_cursor(int row, int column);
  void show_cursor(pc::CursorShape shape);
  void hide_cursor();
  // Gives the console back at the end: the cursor shown in its start shape, the function-key
  // line switched off.
  void give_back();

  // Writes report bytes to standard output as a teletype does; on the console the whole screen
  // scrolls, the last row included.
  void write_teletype(std::string_view bytes);

  void set_function_key_line(bool on);
  bool function_key_line() const { return function_key_line_; }
  void toggle_print_echo() { print_echo_ = !print_echo_; }
  bool print_echo() const { return print_echo_; }
  // The text typed at the keyboard, copied to the printer once when a line is entered.
  void echo_to_printer(std::string_view bytes);

  bool output_redirected() const { return output_redirected_; }
  int row() const { return row_; }
  int column() const { return column_; }  // columns+1 while resting after the last column
  int columns() const { return geometry_.columns; }
  int rows() const { return geometry_.rows; }
  int window_bottom() const { return geometry_.rows - 1; }
  // The column standard output has reached, for the fit check when output is redirected.
  int output_column() const { return output_column_; }

 private:
  void line_end();
  void write_printable(std::uint8_t code);
  void write_redirected(std::string_view bytes);
  void write_redirected_line_end();
  void write_tab();
  void act_on_control(std::uint8_t code);
  void blank_window_and_last_row();
  void draw_last_row();
  void sync_cursor();
  void print(std::string_view bytes);
  void teletype_line_feed();

  platform::Display& display_;
  platform::Streams& streams_;
  std::function<void()> wait_for_tones_;
  pc::VideoMemory& video_;
  pc::Geometry geometry_{};
  int row_ = 1;
  int column_ = 1;
  int output_column_ = 1;
  bool output_redirected_ = false;
  bool print_echo_ = false;
  bool function_key_line_ = false;
  bool cursor_shown_ = false;
  pc::CursorShape cursor_shape_ = pc::kUnderlineCursor;
  pc::CursorShape start_shape_ = pc::kUnderlineCursor;
};

}  // namespace gd::screen
