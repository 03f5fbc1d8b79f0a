// Presents video memory on a terminal: each frame is the difference between what the terminal
// shows and what the video memory holds, as the bytes to send. A terminal with cursor
// addressing gets screens (`ScreenRenderer`), one without gets lines (`LineRenderer`);
// `Renderer` is the one its capabilities call for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/pc/video.h"
#include "console/terminal/line_renderer.h"
#include "console/terminal/scroll_choice.h"
#include "console/terminal/shown_cells.h"
#include "console/terminal/terminal_caps.h"

namespace gd::terminal {

// The screen on a terminal that can address its cursor.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(TerminalCapabilities capabilities);

  // The bytes that make a terminal of `terminal` size show `video`. Only what changed since the
  // last frame is sent. A terminal narrower than the screen shows the columns that fit; one
  // shorter than the screen shows the rows around the cursor, and the last row while it holds
  // anything (see `Viewport`).
  std::string frame(const pc::VideoMemory& video, pc::Geometry terminal);

  // After something else drew on the terminal: the next frame redraws everything.
  void forget();

  // The bytes that give the terminal back after the last frame: scroll region, rendition and
  // (at an ending) the cursor shape as the terminal's defaults, the cursor shown. For a child
  // the cursor stays where the video memory has it; at an ending it stands on a row that is
  // blank from its column on, so that what the shell writes next covers nothing.
  std::string release(const pc::VideoMemory& video, bool ending);

  // Text written as a teletype after a child, over whatever it left: the whole screen as the
  // scroll region (the cursor goes home; the caller puts it back) and light grey on black, in
  // which the text and the rows it scrolls in stand.
  std::string teletype_start() const;
  // The end after such text: rendition, cursor shape and visibility as the terminal's
  // defaults, the cursor left where the text put it.
  std::string teletype_end() const;

 private:
  using Region = ScrollRegion;

  bool can_erase() const;
  void start_over(const pc::VideoMemory& video, pc::Geometry terminal, std::string& out);
  void choose_rows(const pc::VideoMemory& video);
  const pc::Cell& target(const pc::VideoMemory& video, int row, int column) const;
  void scroll_if_moved(const pc::VideoMemory& video, std::string& out);
  bool can_scroll() const;
  bool can_scroll_down() const;
  void scroll(Scroll scroll, std::string& out);
  void draw_row(const pc::VideoMemory& video, int row, std::string& out);
  int terminal_row_of(int video_row) const;
  void present_cursor(const pc::HardwareCursor& cursor, std::string& out);
  void send_cursor_shape(bool underline, std::string& out);
  void move_to(int row, int column, std::string& out);
  void set_attribute(std::uint8_t attribute, std::string& out);
  std::string rendition(std::uint8_t attribute) const;
  bool shown_row_equals(const pc::VideoMemory& video, int row, int shown_row) const;
  bool shown_blank_from(int row, int column) const;
  std::string reset_region() const;

  TerminalCapabilities caps_;
  bool valid_ = false;
  pc::Geometry screen_{};    // the video geometry of the last frame
  pc::Geometry terminal_{};  // the terminal size of the last frame
  int rows_ = 0;             // terminal rows in use: the screen's or the terminal's, the fewer
  int columns_ = 0;
  std::vector<int> source_;  // the video row each terminal row in use shows
  ShownCells shown_;         // what the terminal shows, rows_ x columns_
  // Rows erased in the terminal's default colours (no bce): blank, but not light grey on black.
  std::vector<bool> erased_;
  bool paint_outside_ = false;             // blanks are written outside the screen too (no bce)
  std::optional<std::uint8_t> attribute_;  // the terminal's current rendition
  std::optional<Region> region_;           // the terminal's scroll region
  int row_ = 0;                            // the terminal's cursor; 0 while unknown
  int column_ = 0;
  std::optional<bool> cursor_visible_;
  std::optional<bool> cursor_underline_;
};

// The renderer for a terminal of these capabilities: screens, or lines where the terminal has
// no cursor addressing.
class Renderer {
 public:
  explicit Renderer(TerminalCapabilities capabilities = xterm_capabilities());

  // The bytes that make a terminal of `terminal` size show `video` (see ScreenRenderer and
  // LineRenderer).
  std::string frame(const pc::VideoMemory& video, pc::Geometry terminal);
  // After something else drew on the terminal: the next frame redraws everything.
  void forget();
  // The bytes that give the terminal back after the last frame.
  std::string release(const pc::VideoMemory& video, bool ending);
  // See ScreenRenderer; nothing for lines.
  std::string teletype_start() const;
  std::string teletype_end() const;

  bool line_terminal() const { return std::holds_alternative<LineRenderer>(renderer_); }

 private:
  std::variant<ScreenRenderer, LineRenderer> renderer_;
};

// The bytes that write `text` at the terminal's cursor as a teletype would: carriage return,
// line feed and backspace act, every other code shows its code page 437 glyph.
std::string teletype_text(std::string_view text);

}  // namespace gd::terminal
