/*
 * Lays a team's season out as one flat list of lines, then answers each question about a screen
 * from the index of the line at its top. The Schedule constructor builds that list and cuts it
 * into page tops once; the other methods only read them, so a change of terminal size needs a new
 * Schedule. Drawing, highlighting and finding a game all go through shown_from, first_row and
 * lines_on_screen, which keeps them agreed on what stands on which row. The standings and framed
 * screens keep no list of their own: they fill the same header rows, body area and key line from
 * text handed in or worked out on the spot.
 */
#include "teams/pagination.h"

#include <algorithm>

#include "teams/season_lines.h"
#include "teams/standings.h"
#include "teams/summary.h"

namespace gd::teams {
namespace {

// The screen's layout on 80 columns: the header in the menu's manner (text from column 10,
// right edges at column 71), the body from column 1. On 40 columns everything starts in
// column 1 and ends by column 40.
//
//   row 1       Baltimore Orioles                                      1991 Schedule
//   row 2       American League East                                     Page 1 of 11
//   row 3
//   row 4..R-2  the body: month headings and season lines, then the season summary; on the
//               first page Retrosheet's notice and a blank row come first
//   row R-1
//   row R       the key line (R: the terminal's rows)
//
struct Margins {
  // Indents count the blanks before the text, while edges name the last column used, counted from
  // 1: an indent of 9 starts the text in column 10.
  std::size_t header_indent;
  std::size_t heading_indent;
  std::size_t game_indent;
  std::size_t header_right_edge;
  std::size_t right_edge;
};
constexpr Margins kWideMargins{9, 0, 2, 71, 80};
constexpr Margins kNarrowMargins{0, 0, 0, 40, 40};
// Counted from 1 as on the screen, so the code subtracts 1 to get an index into Page::rows.
constexpr std::size_t kFirstBodyRow = 4;
// A month starts below another only with its heading and at least one game, after a blank.
constexpr std::size_t kRowsToStartAMonth = 3;
// The rows a standings screen takes above its lines: the header, the date row and a blank.
constexpr std::size_t kStandingsTitleRows = 2;

constexpr std::string_view kKeyLine =
    "  PgDn Next  PgUp Back  D Date  / Find  S Season  T Standings  ? Help  Esc Exit";
constexpr std::string_view kNarrowKeyLine = "PgDn/Up D Date / Find S T ? Help Esc";
// T switches between the two screens, so the wide line names the other one. The narrow lines show
// only the letter and read the same on both.
constexpr std::string_view kStandingsKeyLine =
    "  PgDn Next  PgUp Back  D Date  / Find  S Season  T Schedule  ? Help  Esc Exit";
constexpr std::string_view kNarrowStandingsKeyLine = "PgDn/Up D Date / Find S T ? Help Esc";
constexpr std::string_view kStandings = "1991 Standings";

bool is_narrow(const Layout& layout) { return layout.columns < kWideColumns; }
const Margins& margins_of(const Layout& layout) {
  return is_narrow(layout) ? kNarrowMargins : kWideMargins;
}

// `left` and `right` on one header row, `right` ending at the header's right edge.
std::string left_and_right(const Margins& margins, std::string_view left, std::string_view right) {
  std::string row = indented(margins.header_indent, left);
  // "1991 Standings" has 14 characters, so at edge 71 it starts at index 57 and ends in column 71.
  // When `left` already reaches that far, one blank parts the two and `right` runs past the edge.
  // `right` must not be longer than the edge, since the subtraction is unsigned.
  const std::size_t right_start = margins.header_right_edge - right.size();
  row += blanks(right_start > row.size() ? right_start - row.size() : 1);
  row += right;
  return row;
}

std::string continued_heading(std::string_view section) {
  return std::string(section) + " (continued)";
}

std::vector<std::string> notice_lines() {
  std::vector<std::string> lines;
  std::string_view rest = kRetrosheetNotice;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    // Without another newline the substr above took all that was left, so the loop ends here. A
    // newline at the very end adds no empty line.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return lines;
}

}  // namespace

Layout layout_for(pc::Geometry terminal) {
  // There are only two widths: a terminal of 79 columns gets the 40-column layout, and so does one
  // narrower than 40.
  return Layout{terminal.columns >= kWideColumns ? kWideColumns : kNarrowColumns,
                std::clamp(terminal.rows, kFewestRows, kMostRows)};
}

// Keeps a pointer to `team`, which must outlive the schedule.
Schedule::Schedule(const Team& team, Layout layout) : team_(&team), layout_(layout) {
  // Callers may pass a Layout that did not come from layout_for. With fewer rows than this,
  // body_rows() could not hold a heading and a game.
  layout_.rows = std::max(layout_.rows, kFewestRows);
  const Margins& margins = margins_of(layout_);
  const bool narrow = is_narrow(layout_);
  for (std::string& text :
       narrow ? wrapped(kRetrosheetNotice, margins.right_edge) : notice_lines()) {
    lines_.push_back({Kind::notice, std::move(text), {}});
  }
  season_ = season_lines(team);
  for (const std::span<const SeasonLine> month : months_of(season_)) {
    const std::string_view name = month_name(date_of(month.front()).month);
    lines_.push_back({Kind::blank, "", name});
    lines_.push_back({Kind::heading, indented(margins.heading_indent, name), name});
    for (const SeasonLine& line : month) {
      // Taken before the push, so it is the index the game's line is about to get. row_of and
      // top_showing rely on entry i belonging to season_[i], which holds as long as the months
      // come in the order of season_.
      game_lines_.push_back(lines_.size());
      // The item is the line's offset in season_, so the month spans must point into season_
      // itself and not into a copy.
      lines_.push_back({Kind::game, indented(margins.game_indent, season_line_text(line, narrow)),
                        name, static_cast<std::size_t>(&line - season_.data()), date_of(line)});
    }
  }
  lines_.push_back({Kind::blank, "", kSeasonHeading});
  lines_.push_back(
      {Kind::season_heading, indented(margins.heading_indent, kSeasonHeading), kSeasonHeading});
  // Set while the heading is still the last line, before the summary's lines go in below it.
  season_top_ = lines_.size() - 1;
  // On 80 columns the last column stays free, as on the schedule's lines.
  for (std::string& text :
       season_summary(team, margins.right_edge - margins.game_indent - (narrow ? 0 : 1))) {
    const bool blank = text.empty();
    lines_.push_back({blank ? Kind::blank : Kind::season,
                      blank ? text : indented(margins.game_indent, text), kSeasonHeading});
  }
  // No page begins with a blank line. Each turn moves on, because lines_on_screen returns at least
  // top + 1.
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

// The end (one past the last) of the lines a screen from `top` shows. A line at the top under
// a heading gets that heading above it, which takes a row. The season summary starts a page.
std::size_t Schedule::lines_on_screen(std::size_t top) const {
  // `room` counts the body rows still free, the one about to be filled included. With 25 rows it
  // starts at 20, or 19 when a repeated heading takes the first.
  std::size_t room = body_rows();
  if (top < lines_.size() && (lines_[top].kind == Kind::game || lines_[top].kind == Kind::season))
    --room;
  std::size_t end = top;
  for (; end < lines_.size() && room > 0; ++end, --room) {
    // The test on `top` lets the summary's own page begin with its heading; without it that page
    // would stop before its first line.
    if (end > top && lines_[end].kind == Kind::season_heading) break;
    // With 3 rows free a blank, a heading and one game still fit; with 2 the heading would stand
    // alone at the bottom, so the screen ends before the blank. A blank just before the season
    // heading ends it too, however much room is left. Blanks inside the summary obey the same
    // count.
    if (lines_[end].kind == Kind::blank &&
        (room < kRowsToStartAMonth ||
         (end + 1 < lines_.size() && lines_[end + 1].kind == Kind::season_heading)))
      break;
  }
  // The fewest rows leave room for a heading and a line, so every screen shows a line.
  return std::max(end, top + 1);
}

std::size_t Schedule::page_holding(std::size_t top) const {
  const auto after = std::upper_bound(page_tops_.begin(), page_tops_.end(), top);
  return after == page_tops_.begin() ? 0 : static_cast<std::size_t>(after - page_tops_.begin() - 1);
}

std::size_t Schedule::shown_from(std::size_t top) const {
  return top < lines_.size() && lines_[top].kind == Kind::blank ? top + 1 : top;
}

// A screen that begins under a heading repeats the heading above its first line.
std::size_t Schedule::first_row(std::size_t top) const {
  const bool continued =
      top < lines_.size() && (lines_[top].kind == Kind::game || lines_[top].kind == Kind::season);
  return kFirstBodyRow - 1 + (continued ? 1 : 0);
}

Page Schedule::screen_at(std::size_t top, std::optional<std::size_t> current) const {
  const Margins& margins = margins_of(layout_);
  Page page{layout_, std::vector<std::string>(static_cast<std::size_t>(layout_.rows)), {}, {}};
  page.rows[0] = left_and_right(margins, team_->name, kSchedule);
  page.rows[1] = left_and_right(
      margins, league_and_division(*team_),
      "Page " + std::to_string(page_holding(top) + 1) + " of " + std::to_string(page_count()));
  page.rows.back() = std::string(is_narrow(layout_) ? kNarrowKeyLine : kKeyLine);
  // Given the top before any blank is skipped, as row_of skips it itself.
  if (current) page.highlighted = row_of(top, *current);
  top = shown_from(top);
  // Past the last line only the header and the key line are shown.
  if (top >= lines_.size()) return page;
  std::size_t row = first_row(top);
  if (row != kFirstBodyRow - 1) {
    page.rows[kFirstBodyRow - 1] =
        indented(margins.heading_indent, continued_heading(lines_[top].section));
  }
  // lines_on_screen has already allowed for the repeated heading, so the rows written here stop
  // short of the blank row above the key line.
  const std::size_t end = lines_on_screen(top);
  for (std::size_t line = top; line < end; ++line) page.rows[row++] = lines_[line].text;
  return page;
}

std::optional<std::size_t> Schedule::row_of(std::size_t top, std::size_t item) const {
  if (item >= game_lines_.size()) return std::nullopt;
  top = shown_from(top);
  if (top >= lines_.size()) return std::nullopt;
  const std::size_t line = game_lines_[item];
  if (line < top || line >= lines_on_screen(top)) return std::nullopt;
  return first_row(top) + (line - top);
}

std::optional<std::size_t> Schedule::game_near(std::size_t top, std::size_t row) const {
  top = shown_from(top);
  if (top >= lines_.size()) return std::nullopt;
  const std::size_t first = first_row(top);
  std::optional<std::size_t> nearest;
  std::size_t distance = 0;
  const std::size_t end = lines_on_screen(top);
  for (std::size_t line = top; line < end; ++line) {
    if (lines_[line].kind != Kind::game) continue;
    const std::size_t at = first + (line - top);
    // Both are unsigned, so the smaller is taken from the larger.
    const std::size_t away = at > row ? at - row : row - at;
    // Going down the screen, a later game as near as an earlier one wins.
    if (!nearest || away <= distance) {
      nearest = lines_[line].item;
      distance = away;
    }
  }
  return nearest;
}

std::size_t Schedule::top_showing(std::size_t top, std::size_t item) const {
  if (item >= game_lines_.size() || row_of(top, item)) return top;
  const std::size_t line = game_lines_[item];
  // A game above the screen comes into sight only when it is the top line itself, so the loop
  // going back ends there. Stepping on to the month's heading then moves no game, since that
  // heading takes the row of the repeated one.
  if (line < shown_from(top)) {
    while (top > 0 && !row_of(top, item)) top = top_after(PageKey::line_back, top);
    // The first game of a month comes with the month's own heading rather than "(continued)".
    if (top == line && lines_[line - 1].kind == Kind::heading) --top;
    return top;
  }
  // Going down, the game first appears at the bottom edge. The loop also ends when line_forward no
  // longer moves, at the last page's top.
  for (;;) {
    const std::size_t next = top_after(PageKey::line_forward, top);
    if (next == top || row_of(next, item)) return next;
    top = next;
  }
}

std::size_t Schedule::page_top_of(std::size_t item) const {
  if (item >= game_lines_.size()) return 0;
  return page_tops_[page_holding(game_lines_[item])];
}

std::size_t Schedule::top_after(PageKey key, std::size_t top) const {
  const std::size_t last = page_tops_.back();
  // Brings a top below the last page's first line back to it, so every key starts from a place the
  // screen can rest at.
  top = std::min(top, last);
  const std::size_t page = page_holding(top);
  // Steps over a blank in the direction of travel, so that one key press does not land on a top
  // that looks the same as its neighbour.
  const auto skip_blank = [&](std::size_t line, bool forward) {
    if (line >= lines_.size() || lines_[line].kind != Kind::blank) return line;
    return forward ? line + 1 : line == 0 ? 0 : line - 1;
  };
  switch (key) {
    case PageKey::next:
    case PageKey::first:
    case PageKey::last: return page_tops_[page_after(key, page, page_count())];
    case PageKey::previous:
      // From a screen between two pages, back to the top of the page it counts as first.
      if (top != page_tops_[page]) return page_tops_[page];
      return page_tops_[page_after(key, page, page_count())];
    case PageKey::line_forward:
      // The limit keeps the screen from going past the last page's top, even after a blank is
      // skipped.
      return top == last ? top : std::min(skip_blank(top + 1, true), last);
    case PageKey::line_back: return top == 0 ? top : skip_blank(top - 1, false);
    // This is a page top too, because lines_on_screen ends the page before it.
    case PageKey::season: return season_top_;
    default: return top;  // the other keys move no screen
  }
}

// Both schedules must be of the same team. Line numbers do not carry over, since the notice can
// take a different number of lines at another width, so games are matched by their item. Notice
// lines and headings at the top are passed over to reach the first game or summary line.
std::size_t Schedule::same_place_in(const Schedule& other, std::size_t top) const {
  for (std::size_t line = top; line < lines_.size(); ++line) {
    if (lines_[line].kind == Kind::season_heading || lines_[line].kind == Kind::season) {
      return other.page_tops_[other.page_holding(other.season_top_)];
    }
    if (lines_[line].kind != Kind::game) continue;
    for (std::size_t at = 0; at < other.lines_.size(); ++at) {
      if (other.lines_[at].kind == Kind::game && other.lines_[at].item == lines_[line].item) {
        return other.page_tops_[other.page_holding(at)];
      }
    }
    break;
  }
  return 0;
}

std::optional<Date> Schedule::last_date_at(std::size_t top) const {
  top = std::min(top, lines_.size());
  if (top < lines_.size() && lines_[top].kind == Kind::blank) ++top;
  // `end` is one past the last line shown, so the search upward begins with the screen's bottom
  // line. It may go on above `top` when the screen shows no game.
  const std::size_t end = top < lines_.size() ? lines_on_screen(top) : lines_.size();
  if (end > season_top_ || top >= season_top_) return last_game_date();
  for (std::size_t line = end; line > 0; --line) {
    if (lines_[line - 1].kind == Kind::game) return lines_[line - 1].date;
  }
  return std::nullopt;
}

Page screen_with(const Schedule& schedule, std::string_view title, std::vector<std::string> body,
                 std::string_view key_line) {
  const Layout& layout = schedule.layout();
  const Margins& margins = margins_of(layout);
  Page page{layout, std::vector<std::string>(static_cast<std::size_t>(layout.rows)), {}, {}};
  page.rows[0] = left_and_right(margins, schedule.team().name, title);
  page.rows[1] = indented(margins.header_indent, league_and_division(schedule.team()));
  page.rows.back() = std::string(key_line);
  // The body stops at index rows - 3, leaving a blank row above the key line: with 25 rows it
  // fills indexes 3 to 22, which is 20 lines. Lines go in as they are, without the indent
  // framed_screen adds, and those that do not fit are dropped.
  for (std::size_t row = kFirstBodyRow - 1, line = 0;
       line < body.size() && row + 2 < page.rows.size(); ++row, ++line) {
    page.rows[row] = std::move(body[line]);
  }
  return page;
}

Page framed_screen(const Team& team, const Layout& layout, std::string_view title,
                   std::string_view subtitle, const std::vector<std::string>& body,
                   std::string_view key_line) {
  const Margins& margins = margins_of(layout);
  Page page{layout, std::vector<std::string>(static_cast<std::size_t>(layout.rows)), {}, {}};
  page.rows[0] = left_and_right(margins, team.name, title);
  page.rows[1] = left_and_right(margins, league_and_division(team), subtitle);
  page.rows.back() = std::string(key_line);
  const std::size_t rows = std::min(body.size(), body_rows_of(layout));
  for (std::size_t i = 0; i < rows; ++i) {
    // Empty lines stay truly empty rather than becoming a row of indent blanks.
    page.rows[kBodyRowIndex + i] =
        body[i].empty() ? std::string() : indented(margins.game_indent, body[i]);
  }
  return page;
}

std::size_t body_rows_of(const Layout& layout) {
  // The 5 rows taken are the three of the header, the blank row above the key line and the key
  // line.
  return static_cast<std::size_t>(std::max(layout.rows, kFewestRows) - 5);
}

Page standings_screen(const Schedule& schedule, std::size_t top, std::size_t scroll,
                      std::optional<Date> through_date) {
  const bool narrow = is_narrow(schedule.layout());
  return standings_screen_on(schedule.team(), schedule.layout(),
                             through_date ? through_date : schedule.last_date_at(top), scroll,
                             "Page " + std::to_string(schedule.page_holding(top) + 1) + " of " +
                                 std::to_string(schedule.page_count()),
                             narrow ? kNarrowStandingsKeyLine : kStandingsKeyLine);
}

Page standings_screen_on(const Team& team, const Layout& layout, std::optional<Date> date,
                         std::size_t scroll, std::string_view subtitle, std::string_view key_line) {
  const Margins& margins = margins_of(layout);
  const bool narrow = is_narrow(layout);
  Page page = framed_screen(team, layout, kStandings, subtitle, {}, key_line);
  // Month 0, day 0 comes before any real date and stands for the time before the first game.
  const Date through = date.value_or(Date{0, 0});
  const std::string title =
      date ? standings_title(date->month, date->day) : "Standings before the season";
  std::size_t row = kFirstBodyRow - 1;
  page.rows[row++] = indented(margins.heading_indent, title);
  ++row;
  const std::vector<std::string> lines = standings_lines(team, through.month, through.day, narrow);
  // A scroll beyond the end shows the title alone. With 25 rows the lines fill indexes 5 to 22, 18
  // of them, the same room standings_scroll_limit reckons with.
  for (std::size_t line = std::min(scroll, lines.size());
       line < lines.size() && row + 2 < page.rows.size(); ++line) {
    page.rows[row++] = lines[line];
  }
  return page;
}

std::size_t standings_scroll_limit(const Schedule& schedule) {
  return standings_scroll_limit(schedule.team(), schedule.layout());
}

std::size_t standings_scroll_limit(const Team& team, const Layout& layout) {
  // Only the number of lines matters here, so one date serves for all; this relies on the count
  // not changing with the date.
  const std::size_t lines = standings_lines(team, 4, 1, is_narrow(layout)).size();
  // With 25 rows there is room for 20 - 2 = 18 lines, so 30 lines could scroll by 12. The layout
  // needs at least kFewestRows rows, which gives 0 here; fewer would wrap round, as the type is
  // unsigned.
  const std::size_t room = static_cast<std::size_t>(layout.rows - 5) - kStandingsTitleRows;
  return lines > room ? lines - room : 0;
}

std::vector<Page> pages_of(const Team& team, Layout layout) {
  const Schedule schedule(team, layout);
  std::vector<Page> pages;
  for (std::size_t page = 0; page < schedule.page_count(); ++page) {
    // Each Page owns its text, so the pages remain valid after the local schedule is gone.
    pages.push_back(schedule.screen_at(schedule.page_top(page)));
  }
  return pages;
}

}  // namespace gd::teams
