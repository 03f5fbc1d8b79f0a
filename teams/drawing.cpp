/*
 * Paints a page into the text screen's memory: the mode is matched to the page's size, the screen
 * blanked, the rows written over it and the cursor settled last. Screen rows and columns count
 * from 1, the page's strings from 0, hence the - 1 in the indexes.
 */
#include "teams/drawing.h"

#include <algorithm>
#include <cstdint>

namespace gd::teams {

void draw_page(const Page& page, pc::VideoMemory& video) {
  const pc::Geometry screen{page.layout.columns, static_cast<int>(page.rows.size())};
  if (video.geometry() != screen) video.set_mode(screen);
  video.blank(1, 1, screen.rows, screen.columns, pc::kNormalAttribute);
  for (int row = 1; row <= screen.rows; ++row) {
    const std::string& text = page.rows[static_cast<std::size_t>(row - 1)];
    const bool highlighted = page.highlighted == static_cast<std::size_t>(row - 1);
    const std::uint8_t attribute = highlighted ? pc::kReverseAttribute : pc::kNormalAttribute;
    // The highlight is a bar across the whole row, as a menu's.
    if (highlighted) video.blank(row, 1, row, screen.columns, attribute);
    // Text past the last column is cut off; a shorter row keeps the blanks laid down before.
    const int length = std::min(static_cast<int>(text.size()), screen.columns);
    for (int column = 1; column <= length; ++column) {
      const auto character = static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - 1)]);
      video.put(row, column, {character, attribute});
    }
  }
  video.cursor.visible = page.cursor_column.has_value();
  if (page.cursor_column) {
    video.cursor.row = screen.rows;
    // The question stands on the last row; a column outside the screen is pulled to its nearest
    // edge.
    video.cursor.column = std::clamp(*page.cursor_column, 1, screen.columns);
  }
}

}  // namespace gd::teams
