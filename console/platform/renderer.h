// Presents video memory on a terminal: each frame is the difference between what the terminal
// shows and what the video memory holds, as the bytes to send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform/video.h"

namespace gd::platform {

class Renderer {
 public:
  // The bytes that make a terminal of `terminal` size show `video`. Only what changed since the
  // last frame is sent; a terminal smaller than the screen shows the part that fits.
  std::string frame(const VideoMemory& video, Geometry terminal);

  // After something else drew on the terminal: the next frame redraws everything.
  void forget();

  // The scroll region the frames rely on; sent once when the terminal is taken over.
  static std::string scroll_region_for(const VideoMemory& video);

 private:
  struct Region {
    int top;
    int bottom;
  };

  void start_over(const VideoMemory& video, Geometry terminal, std::string& out);
  void scroll_if_moved(const VideoMemory& video, std::string& out);
  int best_shift(const VideoMemory& video, Region region) const;
  void scroll(Region region, int rows, int columns, std::string& out);
  void draw_row(const VideoMemory& video, int row, std::string& out);
  void present_cursor(const HardwareCursor& cursor, std::string& out);
  void move_to(int row, int column, std::string& out);
  void set_attribute(std::uint8_t attribute, std::string& out);
  bool shown_row_equals(const VideoMemory& video, int video_row, int shown_row) const;
  Cell& shown(int row, int column);

  bool valid_ = false;
  Geometry screen_{};    // the video geometry of the last frame
  Geometry terminal_{};  // the terminal size of the last frame
  std::vector<Cell> shown_;
  std::optional<std::uint8_t> attribute_;  // the terminal's current rendition
  std::optional<Region> region_;           // the terminal's scroll region
  int row_ = 0;                            // the terminal's cursor; 0 while unknown
  int column_ = 0;
  std::optional<bool> cursor_visible_;
  std::optional<bool> cursor_underline_;
};

// The bytes that write `text` at the terminal's cursor as a teletype would: carriage return,
// line feed and backspace act, every other code shows its code page 437 glyph.
std::string teletype_text(std::string_view text);

}  // namespace gd::platform
