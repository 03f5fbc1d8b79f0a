// The renderer sends only what the terminal's description offers (terminfo names; the xterm
// table's form in brackets, ESC = \x1b, CSI = ESC [):
//   cup    cursor to a row and column                  [CSI r ; c H]
//   cuf    cursor n columns right                      [CSI n C]
//   cub1   cursor one column left                      [BS]
//   CR     cursor to column 1 of its row
//   ind    on the bottom margin: scroll the region up  [LF]
//   ri     on the top margin: scroll the region down   [ESC M]
//   indn / rin  scroll the region up / down n rows     [CSI n S / CSI n T]
//   csr    scroll region (the cursor goes home)        [CSI t ; b r, reset CSI r]
//   clear  home and erase the whole screen             [CSI H CSI 2 J]
//   el     erase to the end of the row                 [CSI K]
//   sgr0, setaf, setab, bold, blink: the rendition, merged into one CSI ... m where they are
//          of that form                                [CSI 0;3f;4b m, ;1 intense, ;5 blink]
//   civis / cnorm  hide / show the cursor              [CSI ? 25 l / h]
//   Ss 3 / Ss 1    blinking underline (overwrite) / blinking block (insert) [CSI n SP q]; Se
//          the default at the end [CSI 0 SP q]; the Linux console instead: CSI ? 2 c
//          underline, CSI ? 4 c lower half, reset by its cnorm.
// A missing capability is done without: cuf by cup, el by blanks, clear by erasing each row,
// csr or ind by drawing the moved rows again (ri: the rows that moved down), indn and rin by
// ind and ri once a row, cub1 by cup, colours by the normal rendition alone. Without bce an
// erase leaves the terminal's default colours, not light grey on black: el is not used, and
// the rows that clear or a scroll erased are written again in full, blanks included, and so
// are the cells outside the screen on a larger terminal.
#include "console/terminal/renderer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "console/pc/cp437.h"
#include "console/pc/utf8.h"
#include "console/terminal/scroll_choice.h"

namespace gd::terminal {
namespace {

constexpr int kBridgeGap = ScrollCosts{}.bridge_gap;
// Without bce the cells outside the screen are written as blanks, up to this many: on a
// terminal of thousands of rows they would cost more than everything else.
constexpr long kOutsideCellsPainted = 1L << 16;

// The PC's colour numbers run blue-green-red; the terminal's run red-green-blue.
constexpr int kAnsiOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The parameters of `text` when it is exactly one CSI ... m with digits and ';' only.
std::optional<std::string> rendition_parameters(std::string_view text) {
  if (text.size() < 3 || !text.starts_with("\x1b[") || text.back() != 'm') return std::nullopt;
  const std::string_view parameters = text.substr(2, text.size() - 3);
  if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return std::nullopt;
  return std::string(parameters.empty() ? "0" : parameters);
}

// Consecutive renditions as one sequence, so that a change costs one CSI ... m.
std::string merged_rendition(const std::vector<std::string>& pieces) {
  std::string out;
  std::string parameters;
  auto flush = [&] {
    if (!parameters.empty()) out += "\x1b[" + parameters + "m";
    parameters.clear();
  };
  for (const std::string& piece : pieces) {
    if (const auto own = rendition_parameters(piece)) {
      parameters += (parameters.empty() ? "" : ";") + *own;
    } else {
      // Only the tail of a piece like sgr0's "ESC ( B ESC [ m" can join what follows.
      const std::size_t last = piece.rfind("\x1b[");
      const auto tail = last == std::string::npos
                            ? std::nullopt
                            : rendition_parameters(std::string_view(piece).substr(last));
      flush();
      if (tail) {
        out += piece.substr(0, last);
        parameters = *tail;
      } else {
        out += piece;
      }
    }
  }
  flush();
  return out;
}

}  // namespace

ScreenRenderer::ScreenRenderer(TerminalCapabilities capabilities)
    : caps_(std::move(capabilities)) {}

void ScreenRenderer::forget() { valid_ = false; }

std::string ScreenRenderer::frame(const pc::VideoMemory& video, pc::Geometry terminal) {
  std::string out;
  if (!valid_ || video.geometry() != screen_ || terminal != terminal_) {
    start_over(video, terminal, out);
    choose_rows(video);
  } else {
    choose_rows(video);
    scroll_if_moved(video, out);
  }
  for (int row = 1; row <= rows_; ++row) draw_row(video, row, out);
  present_cursor(video.cursor, out);
  return out;
}

// The viewport of a terminal shorter than the screen: the last row, pinned to the terminal's
// bottom row, while it holds anything or has the cursor; above it the rows that end at the
// cursor's row (or begin at row 1). So the cursor is always in sight, and so are the
// function-key line and the reports on the last row.
//
//   screen 25 rows, terminal 10, cursor on row 17, row 25 in use:
//     terminal rows 1..9  <- screen rows 9..17     terminal row 10 <- screen row 25
void ScreenRenderer::choose_rows(const pc::VideoMemory& video) {
  const int screen_rows = screen_.rows;
  source_.resize(static_cast<std::size_t>(rows_));
  if (rows_ >= screen_rows) {
    for (int row = 1; row <= rows_; ++row) source_[static_cast<std::size_t>(row - 1)] = row;
    return;
  }
  const int cursor_row = std::clamp(video.cursor.row, 1, screen_rows);
  bool last_row_used = cursor_row == screen_rows;
  for (int column = 1; column <= screen_.columns && !last_row_used; ++column) {
    last_row_used = !is_blank_cell(video.at(screen_rows, column));
  }
  const bool pinned = last_row_used && (rows_ >= 2 || cursor_row == screen_rows);
  const int window_rows = pinned ? rows_ - 1 : rows_;
  const int lowest_top = screen_rows - 1 - window_rows + 1;
  const int top = std::clamp(cursor_row - window_rows + 1, 1, std::max(1, lowest_top));
  for (int row = 1; row <= window_rows; ++row) {
    source_[static_cast<std::size_t>(row - 1)] = top + row - 1;
  }
  if (pinned) source_.back() = screen_rows;
}

const pc::Cell& ScreenRenderer::target(const pc::VideoMemory& video, int row, int column) const {
  return video.at(source_[static_cast<std::size_t>(row - 1)], column);
}

int ScreenRenderer::terminal_row_of(int video_row) const {
  for (int row = 1; row <= rows_; ++row) {
    if (source_[static_cast<std::size_t>(row - 1)] == video_row) return row;
  }
  return std::clamp(video_row, 1, rows_);
}

std::string ScreenRenderer::reset_region() const {
  if (caps_.scroll_region.empty()) return {};
  // The bare form resets to the whole screen whatever its size is by then.
  if (caps_.scroll_region.starts_with("\x1b[") && caps_.scroll_region.ends_with("r")) {
    return "\x1b[r";
  }
  return expand(caps_.scroll_region, 0, terminal_.rows - 1);
}

std::string ScreenRenderer::teletype_start() const {
  return reset_region() + rendition(pc::kNormalAttribute);
}

std::string ScreenRenderer::teletype_end() const {
  return expand(caps_.normal_rendition) + expand(caps_.cursor_style_reset) +
         expand(caps_.show_cursor);
}

void ScreenRenderer::start_over(const pc::VideoMemory& video, pc::Geometry terminal,
                                std::string& out) {
  valid_ = true;
  screen_ = video.geometry();
  terminal_ = terminal;
  rows_ = std::max(1, std::min(screen_.rows, terminal_.rows));
  columns_ = std::max(1, std::min(screen_.columns, terminal_.columns));
  shown_.reset(rows_, columns_);
  cursor_visible_.reset();
  cursor_underline_.reset();
  attribute_.reset();
  region_.reset();
  out += expand(caps_.hide_cursor);
  cursor_visible_ = false;
  set_attribute(pc::kNormalAttribute, out);
  row_ = 0;
  column_ = 0;
  // The text window's region is the one nearly every scroll uses.
  if (can_scroll()) {
    out += expand(caps_.scroll_region, 0, rows_ - 2);
    region_ = Region{1, rows_ - 1};
  } else if (!caps_.scroll_region.empty()) {
    out += reset_region();
    region_ = Region{1, terminal_.rows};
  }
  erased_.assign(static_cast<std::size_t>(rows_), false);
  const long outside =
      static_cast<long>(terminal_.rows) * terminal_.columns - static_cast<long>(rows_) * columns_;
  paint_outside_ = !caps_.back_colour_erase && outside > 0 && outside <= kOutsideCellsPainted;
  if (!caps_.clear_screen.empty()) {
    out += expand(caps_.clear_screen);
    row_ = 1;
    column_ = 1;
    if (!caps_.back_colour_erase) erased_.assign(static_cast<std::size_t>(rows_), true);
    // The rows below the screen; the columns to its right go with each row drawn.
    if (paint_outside_) {
      set_attribute(pc::kNormalAttribute, out);
      for (int row = rows_ + 1; row <= terminal_.rows; ++row) {
        out += expand(caps_.cursor_address, row - 1, 0);
        out.append(static_cast<std::size_t>(terminal_.columns), ' ');
      }
      row_ = 0;
    }
    return;
  }
  // Rows and columns beyond the screen's are left as they are, as the terminal erased them.
  for (int row = 1; row <= rows_; ++row) {
    move_to(row, 1, out);
    if (can_erase()) {
      out += expand(caps_.erase_line);
    } else {
      out.append(static_cast<std::size_t>(columns_), ' ');
      row_ = 0;  // the cursor may wait to wrap
    }
  }
}

bool ScreenRenderer::can_erase() const {
  return !caps_.erase_line.empty() && caps_.back_colour_erase;
}

bool ScreenRenderer::shown_row_equals(const pc::VideoMemory& video, int row, int shown_row) const {
  return same_cells(&target(video, row, 1), shown_.row_cells(shown_row), columns_);
}

bool ScreenRenderer::can_scroll() const {
  // A scroll moves whole terminal rows: columns beyond the screen's are blank on both sides.
  return !caps_.scroll_region.empty() && !caps_.scroll_forward.empty() && rows_ >= 2;
}

bool ScreenRenderer::can_scroll_down() const { return !caps_.scroll_reverse.empty(); }

void ScreenRenderer::scroll_if_moved(const pc::VideoMemory& video, std::string& out) {
  if (!can_scroll()) return;
  FrameRows wanted{.rows = {}, .columns = columns_};
  FrameRows shown{.rows = {}, .columns = columns_};
  for (int row = 1; row <= rows_; ++row) {
    wanted.rows.push_back(&target(video, row, 1));
    shown.rows.push_back(shown_.row_cells(row));
  }
  const ScrollCosts costs{.back_colour_erase = caps_.back_colour_erase,
                          .scroll_down = can_scroll_down()};
  if (const auto best = best_scroll(wanted, shown, region_, costs)) scroll(*best, out);
}

void ScreenRenderer::scroll(Scroll scroll, std::string& out) {
  const Region region = scroll.region;
  if (!region_ || region_->top != region.top || region_->bottom != region.bottom) {
    out += expand(caps_.scroll_region, region.top - 1, region.bottom - 1);
    region_ = region;
    row_ = 1;
    column_ = 1;
  }
  set_attribute(pc::kNormalAttribute, out);
  const int rows = std::abs(scroll.rows);
  // The margin the cursor stands on decides the direction of ind and ri; indn and rin need
  // the cursor inside the region only, and it is on a margin anyway.
  const bool up = scroll.rows > 0;
  move_to(up ? region.bottom : region.top, 1, out);
  const std::string& by_rows = up ? caps_.scroll_forward_rows : caps_.scroll_reverse_rows;
  if (rows > 1 && !by_rows.empty()) {
    out += expand(by_rows, rows);
  } else {
    const std::string one = expand(up ? caps_.scroll_forward : caps_.scroll_reverse);
    for (int i = 0; i < rows; ++i) out += one;
  }
  if (up) {
    shown_.scroll_up(region.top, region.bottom, rows);
  } else {
    shown_.scroll_down(region.top, region.bottom, rows);
  }
  if (!caps_.back_colour_erase) {
    const int first_freed = up ? region.bottom - rows + 1 : region.top;
    for (int row = first_freed; row < first_freed + rows; ++row)
      erased_[static_cast<std::size_t>(row - 1)] = true;
  }
}

void ScreenRenderer::draw_row(const pc::VideoMemory& video, int row, std::string& out) {
  // A row erased in the terminal's default colours matches nothing until written again.
  const bool erased = erased_[static_cast<std::size_t>(row - 1)];
  if (!erased && shown_row_equals(video, row, row)) return;
  erased_[static_cast<std::size_t>(row - 1)] = false;
  const int columns = columns_;
  auto same = [&](int column) {
    return !erased && target(video, row, column) == shown_.at(row, column);
  };
  int blank_from = columns + 1;  // video cells from here to the row's end are all blank
  while (blank_from > 1 && is_blank_cell(target(video, row, blank_from - 1))) --blank_from;

  int column = 1;
  while (column <= columns) {
    if (same(column)) {
      ++column;
      continue;
    }
    if (column >= blank_from && can_erase()) {
      move_to(row, column, out);
      set_attribute(pc::kNormalAttribute, out);
      out += expand(caps_.erase_line);
      for (int c = column; c <= columns; ++c) shown_.at(row, c) = kBlankCell;
      return;
    }
    move_to(row, column, out);
    int end = column;
    for (int next = column + 1; next <= columns && (next < blank_from || !can_erase()); ++next) {
      if (!same(next)) {
        end = next;
      } else if (next - end > kBridgeGap) {
        break;
      }
    }
    for (int c = column; c <= end; ++c) {
      const pc::Cell cell = target(video, row, c);
      set_attribute(cell.attribute, out);
      pc::append_utf8(out, pc::unicode_of_cp437(cell.character));
      shown_.at(row, c) = cell;
    }
    column_ = end + 1;
    // After the last column the terminal holds a pending wrap: the position is not known.
    if (column_ > terminal_.columns) row_ = 0;
    column = end + 1;
  }
  // The terminal erased the whole row in its own colours, beyond the screen's columns too.
  if (erased && paint_outside_ && terminal_.columns > columns_) {
    move_to(row, columns_ + 1, out);
    set_attribute(pc::kNormalAttribute, out);
    out.append(static_cast<std::size_t>(terminal_.columns - columns_), ' ');
    row_ = 0;
  }
}

// The terminal's cursor follows the hardware cursor also while hidden, so that whoever takes
// the terminal next finds it where the console has it.
void ScreenRenderer::present_cursor(const pc::HardwareCursor& cursor, std::string& out) {
  const int row = terminal_row_of(std::clamp(cursor.row, 1, screen_.rows));
  const int column = std::clamp(cursor.column, 1, columns_);
  move_to(row, column, out);
  if (!cursor.visible) {
    if (cursor_visible_ != false) out += expand(caps_.hide_cursor);
    cursor_visible_ = false;
    return;
  }
  if (cursor_visible_ != true) {
    out += expand(caps_.show_cursor);
    // Some terminals' cnorm sets the shape or the blinking as well.
    cursor_underline_.reset();
  }
  cursor_visible_ = true;
  const bool underline = cursor.shape.is_underline();
  if (cursor_underline_ != underline) send_cursor_shape(underline, out);
  cursor_underline_ = underline;
}

void ScreenRenderer::send_cursor_shape(bool underline, std::string& out) {
  if (!caps_.cursor_style.empty()) {
    out += expand(caps_.cursor_style, underline ? 3 : 1);
  } else if (caps_.console_cursor_sizes) {
    out += underline ? "\x1b[?2c" : "\x1b[?4c";
  }
}

void ScreenRenderer::move_to(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column == 1) {
    out += '\r';
  } else if (row == row_ && column == column_ - 1 && !caps_.cursor_left.empty()) {
    out += expand(caps_.cursor_left);
  } else if (row == row_ && column > column_ && column - column_ <= 99 &&
             !caps_.column_right.empty()) {
    out += expand(caps_.column_right, column - column_);
  } else {
    out += expand(caps_.cursor_address, row - 1, column - 1);
  }
  row_ = row;
  column_ = column;
}

void ScreenRenderer::set_attribute(std::uint8_t attribute, std::string& out) {
  if (attribute_ == attribute) return;
  attribute_ = attribute;
  out += rendition(attribute);
}

std::string ScreenRenderer::rendition(std::uint8_t attribute) const {
  std::vector<std::string> pieces{expand(caps_.normal_rendition)};
  if (!caps_.foreground.empty() && !caps_.background.empty()) {
    pieces.push_back(expand(caps_.foreground, kAnsiOfPcColour[attribute & 7]));
    pieces.push_back(expand(caps_.background, kAnsiOfPcColour[(attribute >> 4) & 7]));
  }
  if (attribute & 0x08) pieces.push_back(expand(caps_.bold));
  if (attribute & 0x80) pieces.push_back(expand(caps_.blink));
  return merged_rendition(pieces);
}

bool ScreenRenderer::shown_blank_from(int row, int column) const {
  if (row > rows_) return true;
  for (int c = column; c <= columns_; ++c) {
    if (!is_blank_cell(shown_.at(row, c))) return false;
  }
  return true;
}

std::string ScreenRenderer::release(const pc::VideoMemory& video, bool ending) {
  std::string out;
  if (!valid_) return out;
  out += reset_region();
  out += expand(caps_.normal_rendition);
  if (ending) out += expand(caps_.cursor_style_reset);
  int row = terminal_row_of(std::clamp(video.cursor.row, 1, screen_.rows));
  int column = std::clamp(video.cursor.column, 1, columns_);
  bool scroll_up = false;
  if (ending && !shown_blank_from(row, column)) {
    column = 1;
    while (row <= terminal_.rows && !shown_blank_from(row, 1)) ++row;
    if (row > terminal_.rows) {
      row = terminal_.rows;
      scroll_up = true;
    }
  }
  out += expand(caps_.cursor_address, row - 1, column - 1);
  if (scroll_up)
    out += caps_.scroll_forward.empty() ? std::string("\n") : expand(caps_.scroll_forward);
  out += expand(caps_.show_cursor);
  // A child keeps the shape the console gave the cursor; cnorm may have reset it.
  if (!ending && cursor_underline_) send_cursor_shape(*cursor_underline_, out);
  valid_ = false;
  return out;
}

Renderer::Renderer(TerminalCapabilities capabilities)
    : renderer_(capabilities.line_terminal()
                    ? std::variant<ScreenRenderer, LineRenderer>(LineRenderer{})
                    : std::variant<ScreenRenderer, LineRenderer>(
                          ScreenRenderer(std::move(capabilities)))) {}

// The record of what the terminal shows runs ahead of the bytes while a frame is made: a frame
// that is not finished (memory ran out making it) leaves it unknown, as does one the caller
// could not send (see `forget`).
std::string Renderer::frame(const pc::VideoMemory& video, pc::Geometry terminal) {
  try {
    if (auto* lines = std::get_if<LineRenderer>(&renderer_)) return lines->frame(video);
    return std::get<ScreenRenderer>(renderer_).frame(video, terminal);
  } catch (...) {
    forget();
    throw;
  }
}

void Renderer::forget() {
  std::visit([](auto& renderer) { renderer.forget(); }, renderer_);
}

std::string Renderer::release(const pc::VideoMemory& video, bool ending) {
  if (auto* lines = std::get_if<LineRenderer>(&renderer_)) return lines->release();
  return std::get<ScreenRenderer>(renderer_).release(video, ending);
}

std::string Renderer::teletype_start() const {
  const auto* screen = std::get_if<ScreenRenderer>(&renderer_);
  return screen != nullptr ? screen->teletype_start() : std::string();
}

std::string Renderer::teletype_end() const {
  const auto* screen = std::get_if<ScreenRenderer>(&renderer_);
  return screen != nullptr ? screen->teletype_end() : std::string();
}

std::string teletype_text(std::string_view text) { return pc::glyphs_for_terminal(text, "\r\n\b"); }

}  // namespace gd::terminal
