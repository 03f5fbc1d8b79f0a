// The team program's pages: how a schedule is cut into screens, the keys that turn them, the
// loop that shows them on the fake platform, and the plain-text form.
#include "teams/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "teams/schedule.h"
#include "teams/viewer.h"
#include "tests/support/fake_platform.h"

namespace {

using gd::pc::KeyEvent;
using gd::pc::KeyId;
using gd::pc::PcKey;
using namespace gd::pc::key_codes;
using gd::teams::Page;
using gd::teams::PageKey;
using gd::test::extended;
using gd::test::FakePlatform;
using gd::test::press;

// Rows are counted from 1 here, as on the screen: 1 and 2 hold the header, 3 is blank, the body
// has the twenty rows 4 to 23, 24 is blank and 25 is the key line.
constexpr std::size_t kBodyTop = 4;      // the first body row
constexpr std::size_t kBodyBottom = 23;  // the last body row
const std::string kKeyLine =
    "  PgDn Next  PgUp Back  D Date  / Find  S Season  T Standings  ? Help  Esc Exit";
// On the first page the notice takes rows 4 to 6 and a blank takes row 7, so the first month's
// heading is pushed down to row 8.
const std::vector<std::string> kNotice = {
    "     The information used here was obtained free of",
    "     charge from and is copyrighted by Retrosheet.  Interested",
    "     parties may contact Retrosheet at \"www.retrosheet.org\".",
};
const char* const kMonths[] = {"April", "May", "June", "July", "August", "September", "October"};

// The program name has to be one that find_team knows, as the result is dereferenced at once.
const gd::teams::Team& orioles() { return *gd::teams::find_team("ALE-BAL"); }

// Takes a screen row from 1 and turns it into an index from 0. With at(), row 0 or a row past the
// page throws instead of reading outside the rows.
const std::string& row_of(const Page& page, std::size_t row) { return page.rows.at(row - 1); }

// A game line is indented by exactly two blanks: headings have none, while the header and the
// notice have more. The key line on row 25 passes this test too ("  PgDn ..."), so callers must
// keep to the body rows.
bool is_game_row(const std::string& row) {
  return row.size() > 20 && row.compare(0, 2, "  ") == 0 && row[2] != ' ';
}

// "April" or "April (continued)" at column 1; the month's name, or empty for other rows.
std::string heading_month(const std::string& row) {
  // Headings start at column 1, so a blank row or an indented one is ruled out before any name is
  // compared.
  if (row.empty() || row[0] == ' ') return "";
  std::string text = row;
  const std::string continued = " (continued)";
  if (text.size() > continued.size() && text.ends_with(continued)) {
    text.resize(text.size() - continued.size());
  }
  // The whole remaining text must equal a month's name, so the season summary's title, "1991
  // Season", which also starts at column 1, gives the empty string.
  for (const char* month : kMonths) {
    if (text == month) return text;
  }
  return "";
}

bool is_continued(const std::string& row) { return row.ends_with(" (continued)"); }

// ---------------------------------------------------------------------------------------------
// The Orioles' pages, row by row

TEST(TeamPages, FirstPageHasTheHeaderTheNoticeAndTheSeasonsFirstGames) {
  const std::vector<Page> pages = gd::teams::pages_of(orioles());
  // Ten pages of schedule and one of season summary. The index reads below rely on this check
  // stopping the test first.
  ASSERT_EQ(pages.size(), 11u);
  const Page& page = pages.front();
  const std::vector<std::string> expected = {
      "         Baltimore Orioles                                1991 Schedule",
      "         American League East                              Page 1 of 11",
      "",
      kNotice[0],
      kNotice[1],
      kNotice[2],
      "",
      "April",
      "  Mon Apr  8  vs  Chicago White Sox     Day    L 1-9           0-1",
      "  Wed Apr 10  vs  Chicago White Sox     Night  L 0-2           0-2",
      "  Fri Apr 12  at  Texas Rangers         Night  W 3-0           1-2",
      "  Sat Apr 13  at  Texas Rangers         Night  W 11-4          2-2",
      "  Sun Apr 14  at  Texas Rangers         Day    L 3-15          2-3",
      "  Mon Apr 15  at  Milwaukee Brewers     Day    W 7-2           3-3",
      "  Wed Apr 17  at  Milwaukee Brewers     Night  L 3-7           3-4",
      "  Thu Apr 18  at  Milwaukee Brewers     Day    L 3-4 (11)      3-5",
      "  Fri Apr 19  vs  Texas Rangers         Night  W 5-0           4-5",
      "  Sat Apr 20  vs  Texas Rangers         Day    L 0-1           4-6",
      "  Sun Apr 21  vs  Texas Rangers         Day    Postponed to Aug 13 (2)",
  };
  // Covers rows 1 to 19. The body's game lines run on from row 9 to row 23, which makes 15 lines,
  // yet the record on row 23 is 5-9, or 14 games: the postponed game of Apr 21 has a line but adds
  // nothing to the record.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(page.rows[i], expected[i]);
  }
  // The body is full: April's 15th game is on row 23, row 24 stays blank.
  EXPECT_EQ(row_of(page, 23), "  Fri Apr 26  vs  Milwaukee Brewers     Night  L 4-5           5-9");
  // A blank row parts the body from the key line even when the body is full.
  EXPECT_EQ(row_of(page, 24), "");
  EXPECT_EQ(row_of(page, 25), kKeyLine);
}

// Without the notice the heading stands on row 4. The record runs on over the page end: 5-9 on the
// first page's last row, 5-10 on the first line here.
TEST(TeamPages, AMonthGoesOnUnderItsHeadingAndTheNextStartsAfterABlank) {
  const std::vector<Page> pages = gd::teams::pages_of(orioles());
  ASSERT_GE(pages.size(), 2u);
  const Page& page = pages[1];
  const std::vector<std::string> expected = {
      "         Baltimore Orioles                                1991 Schedule",
      "         American League East                              Page 2 of 11",
      "",
      "April (continued)",
      "  Sat Apr 27  vs  Milwaukee Brewers     Night  L 2-5          5-10",
      "  Sun Apr 28  vs  Milwaukee Brewers     Day    W 5-4          6-10",
      "  Mon Apr 29  vs  Seattle Mariners      Night  L 1-10         6-11",
      "  Tue Apr 30  vs  Seattle Mariners      Night  L 3-6          6-12",
      "",
      "May",
      "  Wed May  1  vs  Seattle Mariners      Night  W 2-1          7-12",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(page.rows[i], expected[i]);
  }
  EXPECT_EQ(row_of(page, 25), kKeyLine);
}

TEST(TeamPages, TheSchedulesLastPageEndsWithTheSeasonsLastGame) {
  const std::vector<Page> pages = gd::teams::pages_of(orioles());
  ASSERT_EQ(pages.size(), 11u);
  // The tenth page, not pages.back(): the eleventh holds the season summary and has no game lines.
  const Page& last = pages[9];
  EXPECT_EQ(row_of(last, 2),
            "         American League East                             Page 10 of 11");
  std::string last_game;
  // Each game row found replaces the one before, so the lowest on the page is what remains. The
  // scan has to stop at the body's end, or the key line would be taken for a game.
  for (std::size_t row = kBodyTop; row <= kBodyBottom; ++row) {
    if (is_game_row(row_of(last, row))) last_game = row_of(last, row);
  }
  EXPECT_EQ(last_game, "  Sun Oct  6  vs  Detroit Tigers        Day    L 1-7         67-95");
}

// For every team: the rules the cut follows, checked on the rows themselves, up to the season
// summary, which has the last page or pages to itself.
TEST(TeamPages, EveryTeamsPagesHoldEveryLineOnceUnderTheRightHeadings) {
  for (const gd::teams::Team& team : gd::teams::teams()) {
    SCOPED_TRACE(std::string(team.program));
    const std::vector<Page> pages = gd::teams::pages_of(team);
    std::vector<std::string> lines_shown;
    std::string last_month_shown;  // the month of the last line seen, over page ends
    // Like last_month_shown, this lives outside the page loop, because the rules checked with it
    // reach from one page to the next.
    bool season_seen = false;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const Page& page = pages[p];
      // The team's name starts at column 10, after nine blanks, which is offset 9.
      EXPECT_EQ(row_of(page, 1).substr(9, team.name.size()), team.name);
      EXPECT_TRUE(row_of(page, 1).ends_with("1991 Schedule"));
      EXPECT_TRUE(row_of(page, 2).starts_with("         " + std::string(team.league) + " League " +
                                              std::string(team.division)));
      // The total counts the summary's pages as well as the schedule's, so a change to the
      // summary's length changes the header of every page.
      EXPECT_TRUE(row_of(page, 2).ends_with("Page " + std::to_string(p + 1) + " of " +
                                            std::to_string(pages.size())));
      EXPECT_EQ(row_of(page, 25), kKeyLine);
      for (const std::string& row : page.rows) EXPECT_LE(row.size(), 80u);

      // The first body row free for a heading: 4 + 3 + 1 = 8 on the first page, below the notice
      // and its blank, and 4 on the others.
      const std::size_t top = p == 0 ? kBodyTop + kNotice.size() + 1 : kBodyTop;
      const std::string& first = row_of(page, top);
      if (first.starts_with("1991 Season")) {
        // Compares two truths: the first summary page must have the bare title, and a further one
        // must have something after it. The bare title twice, or a longer title first, fails.
        EXPECT_EQ(first == "1991 Season", !season_seen) << first;
        season_seen = true;
        // A summary page has no month headings or game lines, so the checks below do not apply to
        // it.
        continue;
      }
      ASSERT_FALSE(season_seen) << "a schedule page after the season summary";
      // The body begins with a heading: its own month, or the month going on.
      ASSERT_FALSE(heading_month(first).empty()) << first;
      // Holds in both directions: "(continued)" must be there when the page before ended in the
      // same month, and must be missing when it did not. After a page ending on an April game,
      // "April (continued)" is right and "April" is wrong. On the first page last_month_shown is
      // empty, so a plain heading is required.
      EXPECT_EQ(is_continued(first), heading_month(first) == last_month_shown) << first;

      std::string month = heading_month(first);
      for (std::size_t row = top + 1; row <= kBodyBottom; ++row) {
        const std::string& text = row_of(page, row);
        if (is_game_row(text)) {
          // In "  Mon Apr  8" the month stands at offset 6, three letters long, and is compared
          // with the first three of the heading in force: "Apr" with "April".
          EXPECT_EQ(text.substr(6, 3), month.substr(0, 3)) << "a line under another month";
          // The indent is cut off so that the line can be compared with season_line_text after the
          // last page.
          lines_shown.push_back(text.substr(2));
          last_month_shown = month;
        } else if (!heading_month(text).empty()) {
          EXPECT_FALSE(is_continued(text)) << "continued inside a page: " << text;
          EXPECT_EQ(row_of(page, row - 1), "") << "no blank before " << text;
          // A heading on row 23 would leave its games to the next page. Stopping here also keeps
          // the row + 1 below inside the body.
          ASSERT_LT(row, kBodyBottom) << "a heading with no line under it";
          EXPECT_TRUE(is_game_row(row_of(page, row + 1))) << "a heading with no line under it";
          // The new month takes effect only after the checks on its heading, and applies to the
          // rows below it.
          month = heading_month(text);
        } else {
          // What is neither a game nor a heading must be blank, so stray text in the body is
          // caught here.
          EXPECT_EQ(text, "") << "row " << row;
        }
      }
      EXPECT_EQ(row_of(page, 24), "");
    }
    EXPECT_TRUE(season_seen);
    const auto lines = gd::teams::season_lines(team);
    // The equal count is needed before the loop indexes both lists. With the line by line
    // comparison it shows that no line is lost, doubled or out of order at a page end.
    ASSERT_EQ(lines_shown.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines_shown[i], gd::teams::season_line_text(lines[i], false)) << "line " << i + 1;
    }
  }
}

TEST(TeamPages, GameLinesNameTheDayTheSideTheOpponentAndTheTime) {
  struct Case {
    // As the cases show, the fields begin with month, day and weekday (0 gives Sun, 1 gives Mon).
    // The first flag picks "vs" or "at" and the second "Night" or "Day", which is padded to the
    // width of "Night".
    gd::teams::Game game;
    std::string expected;
  };
  // A game stores its opponent as a position in the team table. Subtracting the table's start from
  // the found pointer gives that position, which needs find_team to return a pointer into that
  // same table.
  const auto index_of = [](std::string_view program) {
    return static_cast<std::uint8_t>(gd::teams::find_team(program) - gd::teams::teams().data());
  };
  // clang-format off
  const Case cases[] = {
      {{4, 8, 1, true, false, index_of("ALW-CHI"), 1}, "Mon Apr  8  vs  Chicago White Sox     Day  "},
      {{10, 6, 0, false, true, index_of("NLE-PHI"), 162}, "Sun Oct  6  at  Philadelphia Phillies Night"},
      {{9, 30, 1, true, true, index_of("NLW-SF"), 150}, "Mon Sep 30  vs  San Francisco Giants  Night"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(gd::teams::game_line(c.game), c.expected);
  }
}

// A sentence's two blanks are the text's own: after an abbreviation, as in a park's city or a
// pitcher's initial, one blank stays one.
TEST(TeamPages, WrappingKeepsTheBlanksOfSentencesAndOfAbbreviations) {
  // A line break after a full stop is joined as a sentence's two blanks, while "St. Louis" keeps
  // its one. In the last case "St. Louis" is 9 characters and "St. Louis Cardinals" 19, over the
  // width of 12, so the name breaks at the second blank.
  struct Case {
    std::string_view text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Busch Stadium, St. Louis", 40, {"Busch Stadium, St. Louis"}},
      {"L Dave J. Schmidt (0-1)", 40, {"L Dave J. Schmidt (0-1)"}},
      {"by Retrosheet.  Interested parties", 40, {"by Retrosheet.  Interested parties"}},
      {"by Retrosheet.\nInterested parties", 40, {"by Retrosheet.  Interested parties"}},
      {"St. Louis Cardinals", 12, {"St. Louis", "Cardinals"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(gd::teams::wrapped(c.text, c.width), c.lines);
  }
  // The same rule seen in a real summary: the park's city must come through with one blank after
  // "St.".
  const std::vector<std::string> summary =
      gd::teams::season_summary(*gd::teams::find_team("NLE-STL"), 77);
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Home park   Busch Stadium, St. Louis"),
            summary.end())
      << ::testing::PrintToString(summary);
}

// ---------------------------------------------------------------------------------------------
// The screen

TEST(TeamPages, DrawingFillsTheWholeScreenInLightGreyAndHidesTheCursor) {
  const Page page = gd::teams::pages_of(orioles()).front();
  // Starts at 40 columns with a visible cursor, so the 80 by 25 size and the hidden cursor found
  // afterwards can only be draw_page's work.
  gd::pc::VideoMemory video(gd::pc::Geometry{40, 25});
  video.put(3, 5, {'X', 0x1F});  // left over from before: must go
  video.cursor.visible = true;
  gd::teams::draw_page(page, video);
  ASSERT_EQ(video.geometry(), (gd::pc::Geometry{80, 25}));
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    std::string expected = page.rows[static_cast<std::size_t>(row - 1)];
    // A page's row may be shorter than the screen. Padding it to 80 makes the comparison cover the
    // cells to its right, which must be blank rather than left as they were.
    expected.resize(80, ' ');
    EXPECT_EQ(video.row_text(row), expected);
    for (int column = 1; column <= 80; ++column) {
      // An assertion, so that a wrong attribute stops at the first bad cell and does not report up
      // to 2000 of them.
      ASSERT_EQ(video.at(row, column).attribute, gd::pc::kNormalAttribute);
    }
  }
  EXPECT_FALSE(video.cursor.visible);
}

// ---------------------------------------------------------------------------------------------
// The keys

TEST(TeamPageKeys, EachKeyHasItsMeaning) {
  struct Case {
    // A key is a character with a scan code, and neither is enough alone. PgDn and the keypad's 3
    // share a scan code and differ in the character; so do "/" and "?", and Enter and Ctrl+Enter.
    // Case matters for g and n, but not for d, s, t and q.
    PcKey key;
    PageKey expected;
    const char* what;
  };
  const Case cases[] = {
      {{0, kScanPageDown}, PageKey::next, "PgDn"},
      {{kGreyKeyMark, kScanPageDown}, PageKey::next, "grey PgDn"},
      {{' ', kScanSpace}, PageKey::next, "Space"},
      {{kCarriageReturn, kScanEnter}, PageKey::open, "Enter"},
      {{'g', kScanG}, PageKey::first, "g"},
      {{'G', kScanG}, PageKey::last, "G"},
      {{'d', kScanD}, PageKey::go_to_date, "d"},
      {{'D', kScanD}, PageKey::go_to_date, "D"},
      {{'/', kScanSlash}, PageKey::search, "/"},
      {{'n', kScanN}, PageKey::search_forward, "n"},
      {{'N', kScanN}, PageKey::search_back, "N"},
      {{'?', kScanSlash}, PageKey::help, "?"},
      {{'h', kScanH}, PageKey::help, "h"},
      {{0, kScanF1}, PageKey::help, "F1"},
      {{0, kScanF1 + 1}, PageKey::none, "F2"},
      {{0, kScanPageUp}, PageKey::previous, "PgUp"},
      {{kGreyKeyMark, kScanPageUp}, PageKey::previous, "grey PgUp"},
      {{0, kScanHome}, PageKey::first, "Home"},
      {{0, kScanEnd}, PageKey::last, "End"},
      {{kEscape, kScanEscape}, PageKey::quit, "Esc"},
      {{'q', kScanQ}, PageKey::quit, "q"},
      {{'Q', kScanQ}, PageKey::quit, "Q"},
      {{control_of('C'), kScanC}, PageKey::quit, "Ctrl+C"},
      {{'3', kScanPageDown}, PageKey::none, "keypad 3 with Num Lock on"},
      {{'9', kScanPageUp}, PageKey::none, "keypad 9 with Num Lock on"},
      {{0, kScanUp}, PageKey::line_back, "Up"},
      {{kGreyKeyMark, kScanDown}, PageKey::line_forward, "grey Down"},
      {{'k', kScanK}, PageKey::line_back, "k"},
      {{'j', kScanJ}, PageKey::line_forward, "j"},
      {{'b', kScanB}, PageKey::previous, "b"},
      {{kBackspace, kScanBackspace}, PageKey::previous, "Backspace"},
      {{'8', kScanUp}, PageKey::none, "keypad 8 with Num Lock on"},
      {{0, kScanCtrlPageDown}, PageKey::none, "Ctrl+PgDn"},
      {{kLineFeed, kScanEnter}, PageKey::none, "Ctrl+Enter"},
      {{'x', kScanX}, PageKey::none, "x"},
      {{'s', kScanS}, PageKey::season, "s"},
      {{'S', kScanS}, PageKey::season, "S"},
      {{'t', kScanT}, PageKey::standings, "t"},
      {{'T', kScanT}, PageKey::standings, "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gd::teams::page_key_of(c.key), c.expected);
  }
}

TEST(TeamPageKeys, TheFirstAndLastPagesAreTheEnds) {
  struct Case {
    PageKey key;
    // Pages count from 0, so with 10 pages the last is 9. Next on 9 stays on 9, and previous on 0
    // stays on 0, where an unsigned subtraction would wrap to a huge number. With a single page
    // each key tried leaves it at 0.
    std::size_t page, count, expected;
  };
  // clang-format off
  const Case cases[] = {
      {PageKey::next, 0, 10, 1},     {PageKey::next, 9, 10, 9},    {PageKey::previous, 5, 10, 4},
      {PageKey::previous, 0, 10, 0}, {PageKey::first, 7, 10, 0},   {PageKey::last, 2, 10, 9},
      {PageKey::none, 3, 10, 3},     {PageKey::next, 0, 1, 0},     {PageKey::previous, 0, 1, 0},
      {PageKey::last, 0, 1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.key)) + " on page " +
                 std::to_string(c.page) + " of " + std::to_string(c.count));
    EXPECT_EQ(gd::teams::page_after(c.key, c.page, c.count), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// The loop on the fake platform

// Records which page the screen shows each time the loop waits, that is, each time a frame
// would go out.
class PageRecorder final : public gd::platform::Keyboard {
 public:
  explicit PageRecorder(FakePlatform& fake) : fake_(fake) {}
  void set_hook(gd::pc::KeyHook* hook) override { fake_.set_hook(hook); }
  void pump() override { fake_.pump(); }
  std::optional<PcKey> peek_key() override { return fake_.peek_key(); }
  std::optional<PcKey> take_key() override { return fake_.take_key(); }
  void discard_keys() override { fake_.discard_keys(); }
  // Records first and waits afterwards, because the fake's wait brings in the next keys: what is
  // on the screen at this point is the finished frame. The other methods pass straight through to
  // the fake.
  void wait() override {
    // "2 of 11" of a schedule's page; the right of the header for other pages ("Game 18 of 162").
    const std::string header = fake_.trimmed_row(2);
    const std::size_t page = header.rfind("Page ");
    // "Page 2 of 11" is kept as "2 of 11". Without "Page " the text after the last run of two
    // blanks is kept whole, so a game's page can be told from a schedule's.
    shown.push_back(page != std::string::npos ? header.substr(page + 5)
                                              : header.substr(header.rfind("  ") + 2));
    const gd::pc::VideoMemory& video = fake_.video();
    sizes.push_back(video.geometry());
    // Asks the geometry for the last row rather than using 25, since the tests also run with 24
    // and 30 rows.
    key_lines.push_back(fake_.trimmed_row(video.geometry().rows));
    // The current game is known by reverse video in column 1. A frame without it, such as the help
    // page, records an empty string, which keeps the lists the same length and the indexes equal.
    std::string current;
    for (int row = 1; row <= video.geometry().rows; ++row) {
      if (video.at(row, 1).attribute == gd::pc::kReverseAttribute) current = fake_.trimmed_row(row);
    }
    currents.push_back(current);
    // Columns count from 1, so 0 is free to mean a hidden cursor.
    cursors.push_back(video.cursor.visible ? video.cursor.column : 0);
    // This frame is already in shown, so its size is the number of this wait, counted from 1. The
    // new size is set after the frame was recorded and therefore shows in the next one: a resize
    // at wait 3 is seen in frame 4.
    if (const auto resize = resize_at_wait.find(shown.size()); resize != resize_at_wait.end()) {
      fake_.terminal_size = resize->second;
    }
    fake_.wait();
  }
  int termination_signal() const override { return fake_.termination_signal(); }

  std::vector<std::string> shown;
  std::vector<gd::pc::Geometry> sizes;
  std::vector<std::string> key_lines;  // the last row of each frame
  std::vector<std::string> currents;   // the highlighted row of each frame, or empty
  std::vector<int> cursors;            // the cursor's column, or 0 where it is hidden
  // The terminal takes this size during the n-th wait (1 the first).
  std::map<std::size_t, gd::pc::Geometry> resize_at_wait;

 private:
  FakePlatform& fake_;
};

// The loop over the fake platform, its keyboard seen through the recorder.
struct Viewer {
  int run() {
    gd::platform::Platform services = fake.services();
    // The same services as the fake's own, with the recorder in the keyboard's place, so each wait
    // of the loop passes through it.
    gd::platform::Platform platform{
        services.display,     recorder,          services.waker,     services.streams,
        services.environment, services.terminal, services.processes, services.speaker};
    return gd::teams::show_schedule(platform, orioles());
  }

  // Checks the state after run: blank rows at whatever size the screen ended with, and the
  // terminal given back once, as the very last call, with the cursor shown at the top left.
  void expect_left_clear() {
    const int rows = fake.video().geometry().rows;
    for (int row = 1; row <= rows; ++row) EXPECT_EQ(fake.trimmed_row(row), "") << "row " << row;
    // Needed before back(), which must not be called on an empty vector.
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls.back(), "give_back(end) at 1,1 shown underline");
    EXPECT_EQ(std::count_if(fake.calls.begin(), fake.calls.end(),
                            [](const std::string& call) { return call.starts_with("give_back"); }),
              1);
  }

  // Has to be declared before the recorder, which keeps a reference to it: members are built in
  // this order and destroyed in the reverse one.
  FakePlatform fake;
  PageRecorder recorder{fake};  // the Orioles have 11 pages at 80x25
};

TEST(TeamViewer, KeysTurnThePagesAndStopAtTheEnds) {
  Viewer v;
  const KeyEvent page_down = extended(kScanPageDown), page_up = extended(kScanPageUp),
                 home = extended(kScanHome), end = extended(kScanEnd);
  for (const KeyEvent& key :
       {page_down, page_down, page_up, end, page_down, home, page_up, press(' ', kScanSpace),
        press(kCarriageReturn, kScanEnter), press(kEscape, kScanEscape), press('x', kScanX)}) {
    // One batch for each key, so that the loop waits, and a frame is recorded, between any two.
    // Eleven keys give twelve frames, counting the one before the first key.
    v.fake.then_keys({key});
  }
  // SIGHUP is 1, so this is 129, following the shell's way of reporting a death by signal.
  EXPECT_EQ(v.run(), 128 + SIGHUP);  // the script ran out: the fake hangs up
  // End goes to the last game's page, the schedule's last; Enter opens the current game's own
  // page, and Esc goes back to its page.
  const std::vector<std::string> expected = {"1 of 11",  "2 of 11",        "3 of 11", "2 of 11",
                                             "10 of 11", "11 of 11",       "1 of 11", "1 of 11",
                                             "2 of 11",  "Game 18 of 162", "2 of 11", "2 of 11"};
  EXPECT_EQ(v.recorder.shown, expected);
  v.expect_left_clear();
}

TEST(TeamViewer, EachEndingLeavesTheScreenClearAndGivesTheTerminalBack) {
  const KeyEvent break_key =
      gd::test::break_key();  // Ctrl+Break or Ctrl+\: caught before the buffer
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"Esc", {press(kEscape, kScanEscape)}, 0},
      {"q", {press('q', kScanQ)}, 0},
      {"Q", {press('Q', kScanQ)}, 0},
      {"Ctrl+C", {press(control_of('C'), kScanC)}, 0},
      {"Break", {break_key}, 0},
      {"hang-up", {}, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Viewer v;
    // A page turn first, so that the ending is not mistaken for a start that never drew.
    v.fake.then_keys({extended(kScanPageDown)});
    // An empty batch is not the same as none: it would wake the loop without a key and add a third
    // frame. The hang-up case needs the script to end after the page turn.
    if (!c.keys.empty()) v.fake.then_keys(c.keys);
    EXPECT_EQ(v.run(), c.exit_code);
    // The ending draws no page of its own, so the two frames are the start and the page turn.
    EXPECT_EQ(v.recorder.shown, (std::vector<std::string>{"1 of 11", "2 of 11"}));
    v.expect_left_clear();
  }
}

// Pages as tall as the terminal, laid out anew when it changes, at the game shown before.
TEST(TeamViewer, AResizeLaysThePagesOutForTheNewSize) {
  Viewer v;
  v.fake.terminal_size = gd::pc::Geometry{80, 24};
  // Waits 1 and 2 take the two PgDn keys, so page 3 is on the screen when the third wait shrinks
  // the terminal to 40 by 25. The fourth wait enlarges it to 100 by 30.
  v.recorder.resize_at_wait = {{3, gd::pc::Geometry{40, 25}}, {4, gd::pc::Geometry{100, 30}}};
  for (int i = 0; i < 2; ++i) v.fake.then_keys({extended(kScanPageDown)});
  v.fake.then_keys({});  // the resize's wake-up
  v.fake.then_keys({});
  v.fake.then_keys({press('q', kScanQ)});
  EXPECT_EQ(v.run(), 0);
  using gd::pc::Geometry;
  // The fifth frame is 80 wide on a terminal of 100: the height follows the terminal, but here the
  // width stops at 80.
  EXPECT_EQ(v.recorder.sizes,
            (std::vector<Geometry>{{80, 24}, {80, 24}, {80, 24}, {40, 25}, {80, 30}}));
  const gd::teams::Schedule at_80x24(orioles(), gd::teams::Layout{80, 24});
  const gd::teams::Schedule at_40x25(orioles(), gd::teams::Layout{40, 25});
  const std::size_t third = at_80x24.page_top(2);
  // The expected page is worked out from the layouts: the top of the third page is carried over to
  // its place in the narrow layout, and the page holding that place is found. Page indexes start
  // at 0, hence the + 1 when compared with the header.
  const std::size_t narrow_page = at_40x25.page_holding(at_80x24.same_place_in(at_40x25, third));
  ASSERT_EQ(v.recorder.shown.size(), 5u);
  EXPECT_EQ(v.recorder.shown[2], "3 of " + std::to_string(at_80x24.page_count()));
  EXPECT_EQ(v.recorder.shown[3],
            std::to_string(narrow_page + 1) + " of " + std::to_string(at_40x25.page_count()));
  for (std::size_t i = 0; i < v.recorder.key_lines.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    // The full key line is 79 characters and cannot fit in 40 columns, so only its first key is
    // looked for in every size.
    EXPECT_NE(v.recorder.key_lines[i].find("PgDn"), std::string::npos);
  }
  v.expect_left_clear();
}

TEST(TeamViewer, AStormOfKeysCostsOneFrameNotOnePerKey) {
  Viewer v;
  std::vector<KeyEvent> storm(5000, extended(kScanPageDown));
  storm.push_back(press(kEscape, kScanEscape));
  storm.push_back(extended(kScanPageUp));  // after Esc: never looked at
  // The whole storm is one batch, so it is all waiting when the loop wakes. Esc is reached before
  // another frame is due, which is why only the first page is ever shown.
  v.fake.then_keys(storm);
  EXPECT_EQ(v.run(), 0);
  EXPECT_EQ(v.recorder.shown, std::vector<std::string>{"1 of 11"});
  EXPECT_EQ(v.fake.presents, 1);
  // PgUp must still be in the buffer, which proves that the loop stopped taking keys at Esc and
  // did not drain the rest.
  EXPECT_TRUE(v.fake.take_key().has_value()) << "the key after Esc was taken";
  v.expect_left_clear();
}

// T shows the standings over the page and follows its page keys; S goes to the season summary
// and back to where it came from.
TEST(TeamViewer, TheStandingsFollowThePagesAndTheSeasonKeyGoesThereAndBack) {
  Viewer v;
  const KeyEvent t = press('t', 0x14), s = press('s', 0x1F), page_down = extended(0x51);
  // On the standings, PgDn goes from 2 to 3 and End to 10; T returns to the schedule at 10, not at
  // the page where the standings were opened. Later S goes from 2 to 11, back to 2 and to 11
  // again, and T there shows the standings with the header still at 11.
  for (const KeyEvent& key :
       {page_down, t, page_down, extended(0x4F), t, extended(0x47), page_down, s, s, s, t}) {
    v.fake.then_keys({key});
  }
  EXPECT_EQ(v.run(), 128 + SIGHUP);
  const std::vector<std::string> expected = {"1 of 11",  "2 of 11",  "2 of 11",  "3 of 11",
                                             "10 of 11", "10 of 11", "1 of 11",  "2 of 11",
                                             "11 of 11", "2 of 11",  "11 of 11", "11 of 11"};
  EXPECT_EQ(v.recorder.shown, expected);
  const std::string schedule_keys =
      "  PgDn Next  PgUp Back  D Date  / Find  S Season  T Standings  ? Help  Esc Exit";
  // Only the label of T differs, as over the standings that key leads back to the schedule.
  const std::string standings_keys =
      "  PgDn Next  PgUp Back  D Date  / Find  S Season  T Schedule  ? Help  Esc Exit";
  const std::vector<std::string> key_lines = {
      schedule_keys, schedule_keys, standings_keys, standings_keys, standings_keys, schedule_keys,
      schedule_keys, schedule_keys, schedule_keys,  schedule_keys,  schedule_keys,  standings_keys};
  EXPECT_EQ(v.recorder.key_lines, key_lines);
  v.expect_left_clear();
}

// D and / ask on the last row with the cursor after the text; the answer moves the current
// game, a note stays on the last row until the next key; ? shows the keys until any key.
TEST(TeamViewer, DateSearchAndHelpAskOnTheLastRowAndMoveTheCurrentGame) {
  Viewer v;
  const auto typed = [&](std::string_view text) {
    // Each character is its own batch and so its own frame. The scan code is 0, so these keys have
    // to be recognised by their character alone.
    for (const char c : text) v.fake.then_keys({press(static_cast<std::uint8_t>(c), 0)});
  };
  const KeyEvent enter = press(kCarriageReturn, kScanEnter), esc = press(kEscape, kScanEscape);
  typed("d1");  // frames 2, 3: the question
  v.fake.then_keys({press(kBackspace, kScanBackspace)});
  typed("10/6");
  v.fake.then_keys({enter});  // frame 9: Oct 6
  typed("t");                 // frame 10: the standings after Oct 6
  typed("t");
  typed("D10/27");
  v.fake.then_keys({enter});  // frame 18: the note, the game as it was
  typed("/Detroit");
  v.fake.then_keys({enter});  // wraps: from the last game, the first Detroit game
  typed("n");
  typed("?");
  typed("x");  // any key goes back: x is taken by the help page
  typed("d");
  v.fake.then_keys({esc});  // dropped: Esc does not end the pages here
  typed("q");
  EXPECT_EQ(v.run(), 0);
  const auto& keys = v.recorder.key_lines;
  const auto& currents = v.recorder.currents;
  // One frame at the start and one for each key but the closing q. The lists count from 0, so
  // entry 8 is frame 9, and this check must come before the fixed indexes below.
  ASSERT_EQ(keys.size(), 32u);
  EXPECT_EQ(keys[1], "Date:");
  EXPECT_EQ(keys[2], "Date: 1");
  // "Date: 1" fills seven columns, so the cursor stands in the eighth.
  EXPECT_EQ(v.recorder.cursors[2], 8);
  // Backspace removes the typed 1 and leaves the question open.
  EXPECT_EQ(keys[3], "Date:");
  EXPECT_EQ(keys[7], "Date: 10/6");
  EXPECT_EQ(v.recorder.cursors[0], 0);
  // Enter makes the game of the given date the current one, and the cursor is hidden again as the
  // question closes.
  EXPECT_TRUE(currents[8].starts_with("  Sun Oct  6  vs  Detroit Tigers")) << currents[8];
  EXPECT_EQ(v.recorder.cursors[8], 0);
  EXPECT_EQ(v.recorder.shown[9], "10 of 11");
  EXPECT_EQ(keys[9].substr(0, 10), "  PgDn Nex");
  EXPECT_EQ(keys[17], "Oct 27 is past the regular season");
  // A date past the season changes nothing but the last row: the current game is still that of Oct
  // 6.
  EXPECT_TRUE(currents[17].starts_with("  Sun Oct  6")) << currents[17];
  // The Oct 6 game is itself against Detroit, so the search starts after the current game, runs
  // off the end and goes on from the first.
  EXPECT_EQ(keys[26], "Passed the last game, on from the first");
  EXPECT_TRUE(currents[26].find("Detroit Tigers") != std::string::npos) << currents[26];
  EXPECT_TRUE(currents[27].find("Detroit Tigers") != std::string::npos) << currents[27];
  // The n key repeats the search from the game just found and must reach another one. The note
  // about passing the last game is gone by then.
  EXPECT_NE(currents[26], currents[27]);
  EXPECT_EQ(keys[27].substr(0, 10), "  PgDn Nex");
  EXPECT_EQ(keys[28], "  Any key goes back");
  EXPECT_EQ(currents[28], "");
  // The help page hides the current game but does not lose it: the same row is highlighted on
  // return.
  EXPECT_EQ(currents[29], currents[27]);
  EXPECT_EQ(keys[30], "Date:");
  EXPECT_EQ(keys[31].substr(0, 10), "  PgDn Nex");
  v.expect_left_clear();
}

TEST(TeamStandings, TheScreenSaysWhenTheStandingsAreFromAndMarksTheTeam) {
  const gd::teams::Schedule schedule(orioles(), gd::teams::Layout{80, 25});
  struct Case {
    std::size_t page;
    std::string title;
    std::string orioles_row;
  };
  // The standings are those after the page's last game, though the page is given by its top: the
  // first page ends on Apr 26, when the Orioles are 5-9, and 5 / 14 is .357. The season summary's
  // page gets the final standings, as the last schedule page does.
  const Case cases[] = {
      {0, "Standings after Apr 26", ">Baltimore Orioles      5   9  .357    4"},
      {1, "Standings after May 16", ">Baltimore Orioles     11  20  .355    9"},
      {9, "Final standings", ">Baltimore Orioles     67  95  .414   24"},
      {10, "Final standings", ">Baltimore Orioles     67  95  .414   24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page + 1));
    const Page page = gd::teams::standings_screen(schedule, schedule.page_top(c.page), 0);
    EXPECT_EQ(row_of(page, 1),
              "         Baltimore Orioles                               1991 Standings");
    EXPECT_EQ(row_of(page, 4), c.title);
    EXPECT_EQ(row_of(page, 6),
              " American League East   W   L   Pct   GB National League East   W   L   Pct   GB");
    int marked = 0;
    for (const std::string& row : page.rows) {
      if (row.find('>') == std::string::npos) continue;
      ++marked;
      // Two divisions stand side by side, and the Orioles' is on the left. The first 40 columns
      // cut off the team printed beside them.
      EXPECT_EQ(row.substr(0, 40), c.orioles_row);
    }
    // The mark must be on one row only, so a second marked team fails even if the Orioles' row is
    // right.
    EXPECT_EQ(marked, 1);
  }
}

// The signal is pending before the loop starts, and the Space keys waiting would turn pages. No
// frame may be shown, yet the terminal must still be given back as after any other ending.
TEST(TeamViewer, ATerminationSignalEndsItBeforeAnyKeyIsTaken) {
  Viewer v;
  v.fake.termination = SIGTERM;
  v.fake.type_ahead("  ");
  EXPECT_EQ(v.run(), 128 + SIGTERM);
  EXPECT_TRUE(v.recorder.shown.empty());
  v.expect_left_clear();
}

// ---------------------------------------------------------------------------------------------
// The plain-text form

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are in the file, with no line-end conversion. A file that
  // cannot be opened gives an empty string, which the caller has to check for.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TeamPlainText, TheOriolesScheduleMatchesTheExpectedFile) {
  // The path is built from this source file's own, up to the tests directory and down to data, so
  // the source tree must be readable where the test runs.
  const auto path =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "ALE-BAL.txt";
  const std::string expected = read_file(path);
  ASSERT_FALSE(expected.empty()) << "cannot read " << path;
  EXPECT_EQ(gd::teams::plain_text_of(orioles()), expected);
}

TEST(TeamPlainText, EveryTeamGetsHeaderGamesAndNoticeWithoutControlBytes) {
  for (const gd::teams::Team& team : gd::teams::teams()) {
    SCOPED_TRACE(std::string(team.program));
    const std::string text = gd::teams::plain_text_of(team);
    EXPECT_TRUE(text.starts_with(std::string(team.name) + "\n" +
                                 gd::teams::league_and_division(team) + "\n1991 Schedule\n"));
    EXPECT_NE(text.find(gd::teams::kRetrosheetNotice), std::string::npos);
    // The databank notice must be the very end of the text, while the Retrosheet notice may stand
    // anywhere in it.
    EXPECT_TRUE(text.ends_with(gd::teams::kDatabankNotice));
    std::size_t lines_with_dates = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // getline has removed the line's end, so the newline is the only control byte let through: a
      // tab, an escape or a byte above 126 fails.
      for (const char c : line) ASSERT_TRUE(c >= 32 && c <= 126) << "in: " << line;
      EXPECT_LE(line.size(), 80u) << line;
      // The plain form has no indent, and a date such as "Mon Apr  8" is ten characters, so a game
      // line has its "  vs  " or "  at  " at exactly offset 10. The same words elsewhere in a line
      // do not count.
      if (line.find("  vs  ") == 10 || line.find("  at  ") == 10) ++lines_with_dates;
    }
    EXPECT_EQ(lines_with_dates, gd::teams::season_lines(team).size());
  }
}

}  // namespace
