// The display adapter's video memory: a grid of cells (a character byte and an attribute byte)
// with a hardware cursor. Pure data; a renderer presents it on a terminal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gd::pc {

struct Geometry {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

inline constexpr std::uint8_t kNormalAttribute = 7;      // light grey on black
inline constexpr std::uint8_t kReverseAttribute = 0x70;  // black on light grey

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kNormalAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Scan lines of the cursor inside an 8-line character cell.
struct CursorShape {
  std::uint8_t first = 7;
  std::uint8_t last = 7;
  bool is_underline() const { return first + 1 >= last; }
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

inline constexpr CursorShape kUnderlineCursor{7, 7};
inline constexpr CursorShape kBlockCursor{4, 7};

struct HardwareCursor {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = false;
  CursorShape shape = kUnderlineCursor;
  friend bool operator==(const HardwareCursor&, const HardwareCursor&) = default;
};

class VideoMemory {
 public:
  explicit VideoMemory(Geometry geometry = {});

  Geometry geometry() const { return geometry_; }
  // Changing the mode blanks the screen.
  void set_mode(Geometry geometry);

  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  void put(int row, int column, Cell cell) { cells_[index(row, column)] = cell; }
  // Rows top..bottom, columns left..right, all inclusive and 1-based.
  void blank(int top, int left, int bottom, int right, std::uint8_t attribute);
  // Moves rows top+1..bottom of the full width up by one; the freed bottom row is blanked.
  void scroll_up(int top, int bottom, std::uint8_t attribute);

  std::span<const Cell> cells() const { return cells_; }
  // The characters of one row, for tests and the print-screen copy.
  std::string row_text(int row) const;

  HardwareCursor cursor;

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(geometry_.columns) +
           static_cast<std::size_t>(column - 1);
  }
  Geometry geometry_;
  std::vector<Cell> cells_;
};

}  // namespace gd::pc
