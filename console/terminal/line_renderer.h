// Presents video memory on a terminal without cursor addressing (TERM=dumb, a printing
// terminal): the screen as lines of text, each row printed once, with no escape sequence.
#pragma once

#include <string>

#include "console/pc/video.h"
#include "console/terminal/shown_cells.h"

namespace gd::terminal {

// The paper holds the video rows 1..printed_row_ as they were printed; the video rows below
// have not been printed yet. The rows that a window scroll moved were printed already, so a
// scroll only renumbers them; any other change above the current line prints the screen again
// below what stands on the paper.
class LineRenderer {
 public:
  // The bytes that bring the paper up to `video`: the rows up to the cursor's, the line being
  // typed on written on (or again, from CR, when it changed before its end).
  std::string frame(const pc::VideoMemory& video);
  // After something else wrote on the terminal: the next frame starts on a line of its own.
  void forget() { valid_ = false; }
  // Ends the current line, so that the shell's prompt starts on a line of its own.
  std::string release();

 private:
  int printed_shift(const pc::VideoMemory& video) const;
  void follow_scroll(int shift);
  void update_current_line(const pc::VideoMemory& video, std::string& out);
  void print_row(const pc::VideoMemory& video, int row, std::string& out);
  int printed_length(const pc::VideoMemory& video, int row) const;
  void print_cells(const pc::VideoMemory& video, int row, int from, int to, std::string& out);

  bool valid_ = false;
  pc::Geometry screen_{};  // the video geometry of the last frame
  int rows_ = 0;
  int columns_ = 0;
  ShownCells shown_;  // the video's rows as printed
  // The video row printed on the current line (0: none yet) and the next column on it.
  int printed_row_ = 0;
  int printed_column_ = 1;
};

}  // namespace gd::terminal
