#include "teams/pages.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace gd::teams {
namespace {

// The screen's layout, in the menu's manner: text from column 10, right edges at column 71.
//
//   row 1     Baltimore Orioles                                      1991 Schedule
//   row 2     American League East                                     Page 1 of 9
//   row 3
//   row 4..23 the body: month headings (column 10) and games (column 12); on the first page
//             Retrosheet's notice and a blank row come first
//   row 24
//   row 25    the key line
constexpr std::size_t kHeadingIndent = 9;
constexpr std::size_t kGameIndent = 11;
constexpr std::size_t kRightEdge = 71;
constexpr int kFirstBodyRow = 4;
constexpr std::size_t kBodyRows = 20;
constexpr std::size_t kOpponentWidth = 21;  // "Philadelphia Phillies"
// A month starts below another only with its heading and at least one game, after a blank.
constexpr std::size_t kRowsToStartAMonth = 3;

constexpr std::string_view kKeyLine =
    "  PgDn Next page    PgUp Previous page    Home First    End Last    Esc Exit";
constexpr std::string_view kSchedule = "1991 Schedule";

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// PC scan codes of the grey keys (also the keypad's with Num Lock off).
constexpr std::uint8_t kScanHome = 0x47;
constexpr std::uint8_t kScanPageUp = 0x49;
constexpr std::uint8_t kScanEnd = 0x4F;
constexpr std::uint8_t kScanPageDown = 0x51;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kEnter = 0x0D;
constexpr std::uint8_t kEsc = 0x1B;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// `left` and `right` on one row, `right` ending in column kRightEdge.
std::string left_and_right(std::string_view left, std::string_view right) {
  std::string row = blanks(kHeadingIndent);
  row += left;
  const std::size_t right_start = kRightEdge - right.size();
  row += blanks(right_start > row.size() ? right_start - row.size() : 1);
  row += right;
  return row;
}

std::string month_heading(int month, bool continued) {
  std::string heading(month_name(month));
  if (continued) heading += " (continued)";
  return heading;
}

std::vector<std::string_view> notice_lines() {
  std::vector<std::string_view> lines;
  std::string_view rest = kRetrosheetNotice;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return lines;
}

// The body rows of each page, before the header is known (it counts the pages).
class BodyCutter {
 public:
  explicit BodyCutter(std::size_t first_page_rows) : room_(first_page_rows) {}

  void add_month(std::span<const Game> games) {
    std::size_t next = 0;
    while (next < games.size()) {
      if (body_.empty()) {
        body_.push_back(indented(kHeadingIndent, month_heading(games[next].month, next > 0)));
      } else if (room_left() < kRowsToStartAMonth) {
        end_page();
        continue;
      } else {
        body_.emplace_back();
        body_.push_back(indented(kHeadingIndent, month_heading(games[next].month, false)));
      }
      while (next < games.size() && room_left() > 0) {
        body_.push_back(indented(kGameIndent, game_line(games[next++])));
      }
      if (next < games.size()) end_page();
    }
  }

  std::vector<std::vector<std::string>> finish() {
    if (!body_.empty()) end_page();
    return std::move(bodies_);
  }

 private:
  static std::string indented(std::size_t indent, std::string_view text) {
    return blanks(indent) + std::string(text);
  }
  std::size_t room_left() const { return room_ - body_.size(); }
  void end_page() {
    bodies_.push_back(std::move(body_));
    body_.clear();
    room_ = kBodyRows;
  }

  std::size_t room_;
  std::vector<std::string> body_;
  std::vector<std::vector<std::string>> bodies_;
};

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

Page page_with_header(const Team& team, std::size_t index, std::size_t count) {
  Page page;
  page.rows[0] = left_and_right(team.name, kSchedule);
  page.rows[1] = left_and_right(league_and_division(team),
                                "Page " + std::to_string(index + 1) + " of " +
                                    std::to_string(count));
  page.rows[kKeyRow - 1] = std::string(kKeyLine);
  return page;
}

}  // namespace

std::string league_and_division(const Team& team) {
  return std::string(team.league) + " League " + std::string(team.division);
}

std::string_view month_name(int month) {
  if (month < 1 || month > 12) return "?";
  return kMonths[static_cast<std::size_t>(month - 1)];
}

std::string game_line(const Game& game) {
  std::string line(kWeekdays[game.weekday % 7]);
  line += "  ";
  line += month_name(game.month).substr(0, 3);
  line += game.day < 10 ? "  " : " ";
  line += std::to_string(game.day);
  line += game.home ? "   vs  " : "   at  ";
  std::string opponent(teams()[game.opponent].name);
  opponent.resize(std::max(opponent.size(), kOpponentWidth), ' ');
  line += opponent;
  line += game.night ? "   Night" : "   Day";
  return line;
}

std::vector<Page> pages_of(const Team& team) {
  const std::vector<std::string_view> notice = notice_lines();
  BodyCutter cutter(kBodyRows - notice.size() - 1);
  for (const std::span<const Game> month : months_of(games_of(team))) cutter.add_month(month);
  std::vector<std::vector<std::string>> bodies = cutter.finish();
  if (bodies.empty()) bodies.emplace_back();

  std::vector<Page> pages;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    Page page = page_with_header(team, i, bodies.size());
    std::size_t row = kFirstBodyRow - 1;
    if (i == 0) {
      for (const std::string_view line : notice) page.rows[row++] = std::string(line);
      ++row;
    }
    for (std::string& line : bodies[i]) page.rows[row++] = std::move(line);
    pages.push_back(std::move(page));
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
  // Extended keys come with 0 or, from the grey block of an enhanced keyboard, 0xE0.
  if (key.character == 0 || key.character == 0xE0) {
    switch (key.scan) {
      case kScanPageDown: return PageKey::next;
      case kScanPageUp: return PageKey::previous;
      case kScanHome: return PageKey::first;
      case kScanEnd: return PageKey::last;
      default: return PageKey::none;
    }
  }
  switch (key.character) {
    case ' ':
    case kEnter: return PageKey::next;
    case kEsc:
    case 'q':
    case 'Q':
    case kCtrlC: return PageKey::quit;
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
    case PageKey::quit: return page;
  }
  return page;
}

void draw_page(const Page& page, platform::VideoMemory& video) {
  const platform::Geometry screen{kPageColumns, kPageRows};
  if (video.geometry() != screen) video.set_mode(screen);
  video.blank(1, 1, kPageRows, kPageColumns, platform::kNormalAttribute);
  for (int row = 1; row <= kPageRows; ++row) {
    const std::string& text = page.rows[static_cast<std::size_t>(row - 1)];
    const int length = std::min(static_cast<int>(text.size()), kPageColumns);
    for (int column = 1; column <= length; ++column) {
      const auto character = static_cast<std::uint8_t>(text[static_cast<std::size_t>(column - 1)]);
      video.put(row, column, {character, platform::kNormalAttribute});
    }
  }
  video.cursor.visible = false;
}

}  // namespace gd::teams
