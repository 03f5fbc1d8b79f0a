#include "teams/pages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace gd::teams {

using namespace platform::key_codes;

namespace {

// The screen's layout, in the menu's manner on 80 columns: text from column 10, right edges
// at column 71. On 40 columns everything starts in column 1 and ends by column 40.
//
//   row 1       Baltimore Orioles                                      1991 Schedule
//   row 2       American League East                                     Page 1 of 9
//   row 3
//   row 4..R-2  the body: month headings and games; on the first page Retrosheet's notice
//               and a blank row come first
//   row R-1
//   row R       the key line (R: the terminal's rows)
struct Margins {
  std::size_t heading_indent;
  std::size_t game_indent;
  std::size_t right_edge;
};
constexpr Margins kWideMargins{9, 11, 71};
constexpr Margins kNarrowMargins{0, 0, 40};
constexpr std::size_t kFirstBodyRow = 4;
constexpr std::size_t kOpponentWidth = 21;  // "Philadelphia Phillies"
constexpr std::size_t kNarrowDateWidth = 5;  // "10/31"
// A month starts below another only with its heading and at least one game, after a blank.
constexpr std::size_t kRowsToStartAMonth = 3;

constexpr std::string_view kKeyLine =
    "  PgDn Next page    PgUp Previous page    Home First    End Last    Esc Exit";
constexpr std::string_view kNarrowKeyLine = "PgDn Next  PgUp Back  Home/End  Esc Exit";
constexpr std::string_view kSchedule = "1991 Schedule";

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

bool is_narrow(const Layout& layout) { return layout.columns < kWideColumns; }
const Margins& margins_of(const Layout& layout) {
  return is_narrow(layout) ? kNarrowMargins : kWideMargins;
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string indented(std::size_t indent, std::string_view text) {
  return blanks(indent) + std::string(text);
}

// `left` and `right` on one row, `right` ending at the right edge.
std::string left_and_right(const Margins& margins, std::string_view left, std::string_view right) {
  std::string row = indented(margins.heading_indent, left);
  const std::size_t right_start = margins.right_edge - right.size();
  row += blanks(right_start > row.size() ? right_start - row.size() : 1);
  row += right;
  return row;
}

std::string month_heading(int month, bool continued) {
  std::string heading(month_name(month));
  if (continued) heading += " (continued)";
  return heading;
}

std::vector<std::string> notice_lines() {
  std::vector<std::string> lines;
  std::string_view rest = kRetrosheetNotice;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return lines;
}

// The notice's words, unchanged, in lines of at most `width`; a sentence still ends with two
// blanks where it ends inside a line.
std::vector<std::string> notice_lines(std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::string_view rest = kRetrosheetNotice;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::string_view word = rest.substr(0, rest.find_first_of(" \n"));
    rest.remove_prefix(word.size());
    const std::size_t gap = line.empty() ? 0 : line.ends_with('.') ? 2 : 1;
    if (!line.empty() && line.size() + gap + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += blanks(gap);
    }
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The games cut where the month changes.
std::vector<std::span<const Game>> months_of(std::span<const Game> games) {
  std::vector<std::span<const Game>> months;
  std::size_t first = 0;
  for (std::size_t i = 1; i <= games.size(); ++i) {
    if (i == games.size() || games[i].month != games[first].month) {
      months.push_back(games.subspan(first, i - first));
      first = i;
    }
  }
  return months;
}

}  // namespace

Layout layout_for(platform::Geometry terminal) {
  return Layout{terminal.columns >= kWideColumns ? kWideColumns : kNarrowColumns,
                std::clamp(terminal.rows, kFewestRows, kMostRows)};
}

std::string league_and_division(const Team& team) {
  return std::string(team.league) + " League " + std::string(team.division);
}

std::string_view month_name(int month) {
  if (month < 1 || month > 12) return "?";
  return kMonths[static_cast<std::size_t>(month - 1)];
}

namespace {

std::string padded_opponent(const Game& game) {
  std::string opponent(teams()[game.opponent].name);
  opponent.resize(std::max(opponent.size(), kOpponentWidth), ' ');
  return opponent;
}

}  // namespace

std::string game_line(const Game& game) {
  std::string line(kWeekdays[game.weekday % 7]);
  line += "  ";
  line += month_name(game.month).substr(0, 3);
  line += game.day < 10 ? "  " : " ";
  line += std::to_string(game.day);
  line += game.home ? "   vs  " : "   at  ";
  line += padded_opponent(game);
  line += game.night ? "   Night" : "   Day";
  return line;
}

std::string narrow_game_line(const Game& game) {
  std::string line(kWeekdays[game.weekday % 7]);
  const std::string date = std::to_string(game.month) + "/" + std::to_string(game.day);
  line += blanks(1 + kNarrowDateWidth - std::min(date.size(), kNarrowDateWidth));
  line += date;
  line += game.home ? " vs " : " at ";
  line += padded_opponent(game);
  line += game.night ? " Night" : " Day";
  return line;
}

Schedule::Schedule(const Team& team, Layout layout) : team_(&team), layout_(layout) {
  layout_.rows = std::max(layout_.rows, kFewestRows);
  const Margins& margins = margins_of(layout_);
  const bool narrow = is_narrow(layout_);
  for (std::string& text : narrow ? notice_lines(margins.right_edge) : notice_lines()) {
    lines_.push_back({Kind::notice, std::move(text)});
  }
  const std::span<const Game> games = games_of(team);
  for (const std::span<const Game> month : months_of(games)) {
    lines_.push_back({Kind::blank, ""});
    lines_.push_back({Kind::heading, indented(margins.heading_indent, month_name(month.front().month)),
                      month.front().month});
    for (const Game& game : month) {
      lines_.push_back({Kind::game,
                        indented(margins.game_indent, narrow ? narrow_game_line(game) : game_line(game)),
                        game.month, static_cast<std::size_t>(&game - games.data())});
    }
  }
  for (std::size_t top = 0; top < lines_.size();) {
    if (lines_[top].kind == Kind::blank) {
      ++top;
      continue;
    }
    page_tops_.push_back(top);
    top = lines_on_screen(top);
  }
  if (page_tops_.empty()) page_tops_.push_back(0);
}

// The end (one past the last) of the lines a screen from `top` shows. A game at the top gets
// its month's heading above it, which takes a row.
std::size_t Schedule::lines_on_screen(std::size_t top) const {
  std::size_t room = body_rows();
  if (top < lines_.size() && lines_[top].kind == Kind::game) --room;
  std::size_t end = top;
  for (; end < lines_.size() && room > 0; ++end, --room) {
    if (lines_[end].kind == Kind::blank && room < kRowsToStartAMonth) break;
  }
  // The fewest rows leave room for a heading and a game, so every screen shows a line.
  return std::max(end, top + 1);
}

std::size_t Schedule::page_holding(std::size_t top) const {
  const auto after = std::upper_bound(page_tops_.begin(), page_tops_.end(), top);
  return after == page_tops_.begin() ? 0 : static_cast<std::size_t>(after - page_tops_.begin() - 1);
}

Page Schedule::screen_at(std::size_t top) const {
  const Margins& margins = margins_of(layout_);
  Page page{layout_, std::vector<std::string>(static_cast<std::size_t>(layout_.rows))};
  page.rows[0] = left_and_right(margins, team_->name, kSchedule);
  page.rows[1] = left_and_right(margins, league_and_division(*team_),
                                "Page " + std::to_string(page_holding(top) + 1) + " of " +
                                    std::to_string(page_count()));
  page.rows.back() = std::string(is_narrow(layout_) ? kNarrowKeyLine : kKeyLine);
  if (top < lines_.size() && lines_[top].kind == Kind::blank) ++top;
  if (top >= lines_.size()) return page;
  std::size_t row = kFirstBodyRow - 1;
  if (lines_[top].kind == Kind::game) {
    page.rows[row++] = indented(margins.heading_indent, month_heading(lines_[top].month, true));
  }
  const std::size_t end = lines_on_screen(top);
  for (std::size_t line = top; line < end; ++line) page.rows[row++] = lines_[line].text;
  return page;
}

std::size_t Schedule::top_after(PageKey key, std::size_t top) const {
  const std::size_t last = page_tops_.back();
  top = std::min(top, last);
  const std::size_t page = page_holding(top);
  const auto skip_blank = [&](std::size_t line, bool forward) {
    if (line >= lines_.size() || lines_[line].kind != Kind::blank) return line;
    return forward ? line + 1 : line == 0 ? 0 : line - 1;
  };
  switch (key) {
    case PageKey::next:
    case PageKey::first:
    case PageKey::last:
      return page_tops_[page_after(key, page, page_count())];
    case PageKey::previous:
      // From a screen between two pages, back to the top of the page it counts as first.
      if (top != page_tops_[page]) return page_tops_[page];
      return page_tops_[page_after(key, page, page_count())];
    case PageKey::line_forward:
      return top == last ? top : std::min(skip_blank(top + 1, true), last);
    case PageKey::line_back:
      return top == 0 ? top : skip_blank(top - 1, false);
    case PageKey::none:
    case PageKey::quit:
      return top;
  }
  return top;
}

std::size_t Schedule::same_place_in(const Schedule& other, std::size_t top) const {
  std::size_t game = 0;
  for (std::size_t line = top; line < lines_.size(); ++line) {
    if (lines_[line].kind == Kind::game) {
      game = lines_[line].game;
      break;
    }
  }
  for (std::size_t line = 0; line < other.lines_.size(); ++line) {
    if (other.lines_[line].kind == Kind::game && other.lines_[line].game == game) {
      return other.page_tops_[other.page_holding(line)];
    }
  }
  return 0;
}

std::vector<Page> pages_of(const Team& team, Layout layout) {
  const Schedule schedule(team, layout);
  std::vector<Page> pages;
  for (std::size_t page = 0; page < schedule.page_count(); ++page) {
    pages.push_back(schedule.screen_at(schedule.page_top(page)));
  }
  return pages;
}

std::string plain_text_of(const Team& team) {
  std::string text;
  text += team.name;
  text += '\n';
  text += league_and_division(team);
  text += '\n';
  text += kSchedule;
  text += '\n';
  for (const std::span<const Game> month : months_of(games_of(team))) {
    text += '\n';
    text += month_name(month.front().month);
    text += '\n';
    for (const Game& game : month) {
      text += game_line(game);
      text += '\n';
    }
  }
  text += '\n';
  text += kRetrosheetNotice;
  return text;
}

PageKey page_key_of(platform::PcKey key) {
  // Extended keys come with 0 or, from the grey block of an enhanced keyboard, 224.
  if (key.character == 0 || key.character == kGreyKeyMark) {
    switch (key.scan) {
      case kScanPageDown: return PageKey::next;
      case kScanPageUp: return PageKey::previous;
      case kScanHome: return PageKey::first;
      case kScanEnd: return PageKey::last;
      case kScanDown: return PageKey::line_forward;
      case kScanUp: return PageKey::line_back;
      default: return PageKey::none;
    }
  }
  switch (key.character) {
    case ' ':
    case kCarriageReturn: return PageKey::next;
    case 'b':
    case 'B':
    case kBackspace: return PageKey::previous;
    case 'j':
    case 'J': return PageKey::line_forward;
    case 'k':
    case 'K': return PageKey::line_back;
    case kEscape:
    case 'q':
    case 'Q':
    case control_of('C'): return PageKey::quit;
    default: return PageKey::none;
  }
}

std::size_t page_after(PageKey key, std::size_t page, std::size_t count) {
  const std::size_t last = count == 0 ? 0 : count - 1;
  page = std::min(page, last);
  switch (key) {
    case PageKey::next: return std::min(page + 1, last);
    case PageKey::previous: return page == 0 ? 0 : page - 1;
    case PageKey::first: return 0;
    case PageKey::last: return last;
    case PageKey::none:
    case PageKey::line_forward:
    case PageKey::line_back:
    case PageKey::quit: return page;
  }
  return page;
}

void draw_page(const Page& page, platform::VideoMemory& video) {
  const platform::Geometry screen{page.layout.columns, static_cast<int>(page.rows.size())};
  if (video.geometry() != screen) video.set_mode(screen);
  video.blank(1, 1, screen.rows, screen.columns, platform::kNormalAttribute);
  for (int row = 1; row <= screen.rows; ++row) {
    const std::string& text = page.rows[static_cast<std::size_t>(row - 1)];
    const int length = std::min(static_cast<int>(text.size()), screen.columns);
    for (int column = 1; column <= length; ++column) {
      const auto character = static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - 1)]);
      video.put(row, column, {character, platform::kNormalAttribute});
    }
  }
  video.cursor.visible = false;
}

}  // namespace gd::teams
