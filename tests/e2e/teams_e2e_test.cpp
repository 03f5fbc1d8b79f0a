// The team programs in a pseudo-terminal: run from the menu and on their own, a page turned,
// the endings, plain text to a file, the 26 names, and the options of both programs. The
// expected texts are an independent copy, so that a fault in the program's own tables shows.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

// clang-format off
const char* const kTeamPrograms[] = {
    "ALE-BAL", "ALE-BOS", "ALE-CLE", "ALE-DET", "ALE-MIL", "ALE-NY",  "ALE-TOR",
    "ALW-CAL", "ALW-CHI", "ALW-KC",  "ALW-MIN", "ALW-OAK", "ALW-SEA", "ALW-TEX",
    "NLE-CHI", "NLE-MON", "NLE-NY",  "NLE-PHI", "NLE-PIT", "NLE-STL",
    "NLW-ATL", "NLW-CIN", "NLW-HOU", "NLW-LA",  "NLW-SD",  "NLW-SF"};
// Runs parallel to kTeamPrograms: entry i of one belongs to entry i of the other. The order is
// also that of the numbers the user may type, counted from 1, so index 10 holds the team that the
// argument "11" must show. A change of order in one table has to be made in the other.
const char* const kTeamNames[] = {
    "Baltimore Orioles",   "Boston Red Sox",      "Cleveland Indians",  "Detroit Tigers",
    "Milwaukee Brewers",   "New York Yankees",    "Toronto Blue Jays",  "California Angels",
    "Chicago White Sox",   "Kansas City Royals",  "Minnesota Twins",    "Oakland Athletics",
    "Seattle Mariners",    "Texas Rangers",       "Chicago Cubs",       "Montreal Expos",
    "New York Mets",       "Philadelphia Phillies", "Pittsburgh Pirates", "St. Louis Cardinals",
    "Atlanta Braves",      "Cincinnati Reds",     "Houston Astros",     "Los Angeles Dodgers",
    "San Diego Padres",    "San Francisco Giants"};
// clang-format on

// The Orioles' opening day: as scheduled, and how it went.
const std::string kFirstGame = "Mon Apr  8  vs  Chicago White Sox     Day    L 1-9           0-1";
// Screen rows count from 1 and the array from 0, so entry 1 is the text looked for on row 2.
const std::string& kMenuTitle = kMenu[1];

// An unset variable and one set to nothing give the same result, so callers need one test only.
// The null check has to come first, since a std::string must not be built from a null pointer.
std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Binary mode and a copy of the whole buffer keep the bytes as the program wrote them, so the
// checks for stray carriage returns and escapes mean something. A file that cannot be opened reads
// as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture for the tests of both programs. SetUp finds the team programs and makes a folder for
// redirected output; the helpers build the environment, start a program on its own pseudo-terminal
// and check the two states that many tests share: the first page, and the terminal after the end.
class TeamsE2E : public testing::Test {
 protected:
  // A skip here returns from SetUp and keeps the test body from running, but TearDown still runs.
  // The folder is therefore made last, after both checks have passed.
  void SetUp() override {
    teams_dir_ = env_or_empty("GAMEDAYS_TEAMS_DIR");
    if (teams_dir_.empty()) GTEST_SKIP() << "GAMEDAYS_TEAMS_DIR is not set";
    // One program is looked for on behalf of the whole set; the test of the 26 names examines each
    // of them.
    if (access(team_program("ALE-BAL").c_str(), X_OK) != 0) {
      GTEST_SKIP() << "no team programs in " << teams_dir_;
    }
    // The process id keeps test processes that run at the same time out of each other's files.
    out_dir_ =
        std::filesystem::temp_directory_path() / ("gamedays-teams-e2e-" + std::to_string(getpid()));
    std::filesystem::create_directories(out_dir_);
  }
  void TearDown() override {
    // The overload that takes an error code does not throw on a file system error, so a failed
    // clean-up cannot turn a passed test into a failed one.
    std::error_code ignored;
    // The path is still empty when SetUp skipped, and then there is nothing to remove.
    if (!out_dir_.empty()) std::filesystem::remove_all(out_dir_, ignored);
  }

  std::string team_program(const std::string& name) const { return teams_dir_ + "/" + name; }
  std::string out_file(const std::string& name) const { return (out_dir_ / name).string(); }

  // The environment is spelled out rather than copied, so the terminal type, home and shell do not
  // depend on who runs the tests. Only PATH takes something from outside.
  Options options(std::vector<std::string> args = {}) const {
    const std::string path = env_or_empty("PATH");
    Options o;
    o.args = std::move(args);
    // The teams' folder goes first, so its programs win over others of the same name. The fallback
    // matters when PATH is empty: a colon with nothing after it would add an empty entry, which a
    // path search takes as the current directory.
    o.env = {"PATH=" + teams_dir_ + ":" + (path.empty() ? "/usr/bin:/bin" : path),
             "TERM=xterm-256color", "HOME=/tmp", "SHELL=/bin/sh"};
    return o;
  }

  // The harness is handed out by pointer so that a test can put a second program's terminal into
  // the same variable, as the game page test does.
  std::unique_ptr<TerminalHarness> start(const std::string& program, Options o) {
    return std::make_unique<TerminalHarness>(program, std::move(o));
  }
  // A team program on a terminal of `rows` by `cols`.
  std::unique_ptr<TerminalHarness> start_team(const std::string& name, int rows, int cols) {
    Options o = options();
    o.rows = rows;
    o.cols = cols;
    return start(team_program(name), std::move(o));
  }

  // Written as a plain yes or no, without expectations, because wait_for asks it again until it
  // holds. Row 1 carries the team's name on later pages too, so it is the first game on row 9 that
  // tells this page from the others. The game is in its 80-column form, so this does not fit a
  // 40-column terminal.
  static bool on_first_page(TerminalHarness& term) {
    return term.row_text(1).find("Baltimore Orioles") != std::string::npos &&
           term.row_text(9).find(kFirstGame) != std::string::npos;
  }

  // Meant for a terminal of 25 rows by 80 columns, with the key line on row 25. Call it once
  // on_first_page has held, as it looks at the screen without waiting.
  static void expect_first_page(TerminalHarness& term) {
    EXPECT_NE(term.row_text(1).find("Baltimore Orioles"), std::string::npos);
    EXPECT_NE(term.row_text(1).find("1991 Schedule"), std::string::npos);
    EXPECT_NE(term.row_text(2).find("American League East"), std::string::npos);
    EXPECT_NE(term.row_text(4).find("The information used here was obtained free of"),
              std::string::npos);
    EXPECT_EQ(term.row_trimmed(8), "April");
    // On the screen a game is indented by two columns; the plain text written to a file has the
    // same line without the indent.
    EXPECT_EQ(term.row_trimmed(9), "  " + kFirstGame);
    for (const char* key :
         {"PgDn", "PgUp", "D Date", "/ Find", "S Season", "T Standings", "? Help", "Esc"}) {
      EXPECT_NE(term.row_text(25).find(key), std::string::npos) << key;
    }
    // The first game is the current one: black on light grey across the row.
    for (const int column : {1, 12, 80}) {
      // Both edges and one column inside the text are sampled, so a highlight that covers only the
      // words would fail at column 80.
      EXPECT_EQ(term.fg(9, column), 0) << column;
      EXPECT_EQ(term.bg(9, column), 7) << column;
    }
    // The next row keeps light grey on black, which shows that the highlight ends with its own
    // row.
    EXPECT_EQ(term.fg(10, 12), 7);
    EXPECT_EQ(term.bg(10, 12), 0);
  }

  // To be called after wait_exit, when the program has had its chance to restore things. The
  // terminal must be blank, with a visible cursor at the top left and the same line settings it
  // had at the start.
  static void expect_clear_and_as_found(TerminalHarness& term) {
    for (int row = 1; row <= term.rows(); ++row) EXPECT_EQ(term.row_trimmed(row), "") << row;
    EXPECT_EQ(term.cursor().row, 1);
    EXPECT_EQ(term.cursor().col, 1);
    EXPECT_TRUE(term.cursor().visible);
    EXPECT_EQ(term.termios_now(), term.initial_termios());
  }

  // Both stay empty until SetUp fills them; TearDown relies on that for the folder.
  std::string teams_dir_;
  std::filesystem::path out_dir_;
};

// Follows a child program from the menu and back: the menu hands over the terminal, the team
// program draws and pages, and Esc must bring back a complete menu that still takes a choice.
TEST_F(TeamsE2E, MenuChoiceOneShowsTheOriolesAndEscBringsTheMenuBack) {
  const std::string menu = env_or_empty("GAMEDAYS_BINARY");
  if (menu.empty() || access(menu.c_str(), X_OK) != 0) GTEST_SKIP() << "no menu program";
  auto term = start(menu, options());
  ASSERT_TRUE(term->wait_for_text(23, "Press any key to start.", kTimeout)) << term->dump();
  term->send("x");
  ASSERT_TRUE(term->wait_for_text(24, kPrompt, kTimeout)) << term->dump();
  term->send("1\r");
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  expect_first_page(*term);
  // While a page shows, the highlighted row marks the place and the cursor is hidden.
  EXPECT_FALSE(term->cursor().visible);

  term->send("\x1b[6~");  // PgDn
  ASSERT_TRUE(term->wait_for_text(4, "April (continued)", kTimeout)) << term->dump();
  term->send("\x1b");
  // Title, prompt and cursor position are waited for together, because any one of them could be
  // there while the menu is still being drawn. Only when the cursor stands behind the prompt is
  // the next choice typed.
  ASSERT_TRUE(term->wait_for(
      [&] {
        return term->row_text(2).starts_with(kMenuTitle) &&
               term->row_text(24).starts_with(kPrompt) && term->cursor().row == 24 &&
               term->cursor().col == 67;
      },
      kTimeout))
      << term->dump();
  EXPECT_EQ(term->row_trimmed(7),
            "        1   Baltimore Orioles                 15   Chicago Cubs");
  EXPECT_EQ(term->row_trimmed(9).find("Mon"), std::string::npos) << "a page row is left over";
  // The teams take 1 to 26, and 27 is the choice that ends the menu.
  term->send("27\r");
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  EXPECT_EQ(term->termios_now(), term->initial_termios());
}

// The team programs stand beside the menu, and the menu's folder is on the child's path after
// the user's: a search path without them, empty or unset still finds them, and a program of
// the same name on the user's path comes first.
TEST_F(TeamsE2E, TheTeamProgramsBesideTheMenuAreFoundAfterTheUsersPath) {
  const std::string menu = env_or_empty("GAMEDAYS_BINARY");
  if (menu.empty() || access(menu.c_str(), X_OK) != 0) GTEST_SKIP() << "no menu program";
  // The folders are compared as they are written, without asking the file system, so both
  // variables must spell the folder the same way for this test to run.
  if (std::filesystem::path(menu).parent_path() != std::filesystem::path(teams_dir_)) {
    GTEST_SKIP() << "the team programs are not beside the menu";
  }
  const std::string own = out_file("own");
  std::filesystem::create_directories(own);
  {
    // The stream lives in a block of its own, so the script is flushed and closed before it is
    // made executable and run.
    std::ofstream script(own + "/ALE-BAL");
    // The script waits for a line after printing, which keeps it in the foreground, with its text
    // on the screen, until the test has seen it and sends Enter.
    script << "#!/bin/sh\nprintf 'THE USER OWN ALE-BAL'\nread -r line\n";
  }
  std::filesystem::permissions(own + "/ALE-BAL", std::filesystem::perms::owner_all);
  // The optional tells a PATH that is set to nothing from one that is not set at all; the two are
  // separate cases below.
  struct Case {
    const char* name;
    std::optional<std::string> path;
    bool users_own;
  };
  const Case cases[] = {
      {"a path without the menu's folder", "/usr/bin:/bin", false},
      {"an empty path", "", false},
      {"no path", std::nullopt, false},
      {"a program of that name on the path", own + ":/usr/bin:/bin", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built by hand instead of with options(), which would put the teams' folder on PATH and so
    // hide what is tested here.
    Options o;
    o.env = {"TERM=xterm-256color", "HOME=/tmp", "SHELL=/bin/sh"};
    if (c.path) o.env.push_back("PATH=" + *c.path);
    auto term = start(menu, o);
    ASSERT_TRUE(term->wait_for_text(23, "Press any key to start.", kTimeout)) << term->dump();
    term->send("x");
    ASSERT_TRUE(term->wait_for_text(24, kPrompt, kTimeout)) << term->dump();
    term->send("1\r");
    if (c.users_own) {
      ASSERT_TRUE(term->wait_for_text(24, "THE USER OWN ALE-BAL", kTimeout)) << term->dump();
      // Enter ends the script's read, and with it the script, so that the menu comes back as it
      // does after Esc from a page.
      term->send("\r");
    } else {
      ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
      term->send("\x1b");
    }
    // The prompt has to be back before 27 is sent, or the keys could go to the child program
    // instead of the menu.
    ASSERT_TRUE(term->wait_for_text(24, kPrompt, kTimeout)) << term->dump();
    term->send("27\r");
    EXPECT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  }
}

TEST_F(TeamsE2E, OnItsOwnItTurnsPagesAndLeavesTheTerminalAsFound) {
  auto term = start(team_program("ALE-BAL"), options());
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  expect_first_page(*term);
  term->send("\x1b[F");  // End: the last game's page
  // End goes to the last page with a game on it, which is 10. Page 11 holds the season summary and
  // no game.
  ASSERT_TRUE(term->wait_for_text(2, "Page 10 of 11", kTimeout)) << term->dump();
  term->send("\x1b[5~");  // PgUp
  ASSERT_TRUE(term->wait_for_text(2, "Page 9 of 11", kTimeout)) << term->dump();
  term->send("\x1b[H");  // Home
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  // Space turns a page forward, like PgDn.
  term->send(" ");
  ASSERT_TRUE(term->wait_for_text(2, "Page 2 of 11", kTimeout)) << term->dump();
  term->send("q");
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  expect_clear_and_as_found(*term);
}

// The game page as a user opens it at each size: the Orioles' first game, then the Twins'
// postseason page and the World Series' seventh game.
TEST_F(TeamsE2E, EnterOpensTheGameAndPTheTwinsPostseasonAtEverySize) {
  // The same text stands on different rows at 80 and 40 columns, so it is looked for on the whole
  // screen rather than on a fixed row.
  const auto anywhere = [](TerminalHarness& term, std::string_view text) {
    for (int row = 1; row <= 25; ++row) {
      if (term.row_text(row).find(text) != std::string::npos) return true;
    }
    return false;
  };
  struct Size {
    // Columns come first here, while the Case structs of later tests put rows first. All are plain
    // ints, so a swapped pair would compile.
    int cols, rows;
  };
  for (const Size size : {Size{80, 25}, Size{80, 24}, Size{40, 25}}) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    Options o = options();
    o.cols = size.cols;
    o.rows = size.rows;
    auto term = start(team_program("ALE-BAL"), o);
    ASSERT_TRUE(term->wait_for_text(1, "Baltimore Orioles", kTimeout)) << term->dump();
    term->send("\r");
    // The innings add up to the total that follows them: 3 in the second, 5 in the sixth and 1 in
    // the eighth make 9 runs, with 10 hits and no errors. That agrees with the "L 1-9" of the
    // schedule line.
    ASSERT_TRUE(
        term->wait_for([&] { return anywhere(*term, "CHA 030 005 010    9 10  0"); }, kTimeout))
        << term->dump();
    for (const std::string_view text : {"BAL 100 000 000    1  4  1", "W Jack McDowell (1-0)",
                                        "L Jeff Ballard (0-1)", "Attendance 50,213   Time 2:35"}) {
      EXPECT_TRUE(anywhere(*term, text)) << text << "\n" << term->dump();
    }
    term->send("q");
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();

    // The same variable takes a new terminal. The first program has already ended, so its harness
    // can go.
    term = start(team_program("ALW-MIN"), o);
    ASSERT_TRUE(term->wait_for_text(1, "Minnesota Twins", kTimeout)) << term->dump();
    term->send("p");
    ASSERT_TRUE(
        term->wait_for([&] { return anywhere(*term, "ALCS: Minnesota Twins 4"); }, kTimeout))
        << term->dump();
    // Five league championship games and seven World Series games make twelve, so eleven steps
    // lead from the first to the last.
    for (int i = 0; i < 11; ++i) term->send("\x1b[B");  // Down to the last game
    ASSERT_TRUE(term->wait_for(
        [&] { return anywhere(*term, "Game 7  Sun Oct 27  ATL 0 at MIN 1 (10)"); }, kTimeout))
        << term->dump();
    term->send("\r");
    ASSERT_TRUE(term->wait_for([&] { return anywhere(*term, "World Series, game 7"); }, kTimeout))
        << term->dump();
    // Nine scoreless innings and a single run in the tenth: the line score must agree with the
    // "(10)" in the list of games.
    EXPECT_TRUE(anywhere(*term, "MIN 000 000 000 1    1 10  0")) << term->dump();
    // Two levels to leave: the first Esc closes the game and the second the postseason page. They
    // are sent without a wait between them, so the program must take them as two keys and not as
    // the start of one sequence.
    term->send("\x1b");
    term->send("\x1b");
    ASSERT_TRUE(term->wait_for_text(1, "1991 Schedule", kTimeout)) << term->dump();
    term->send("q");
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
    expect_clear_and_as_found(*term);
  }
}

TEST_F(TeamsE2E, EndingsByBreakAndBySignalLeaveTheTerminalAsFound) {
  // The keys field also chooses the way of ending: an empty string means that the process gets
  // SIGTERM and nothing is typed. The break keys count as a normal end with code 0, while the
  // signal gives 128 plus its number, the shell's way of showing it, which is 143 for SIGTERM's
  // 15.
  struct Case {
    const char* what;
    std::string keys;  // sent while the first page shows; empty: SIGTERM instead
    int exit_code;
  };
  const Case cases[] = {
      {"Ctrl+C", "\x03", 0},
      {"Ctrl+\\ (Break)", "\x1c", 0},
      {"SIGTERM", "", 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto term = start(team_program("ALE-BAL"), options());
    ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
    if (c.keys.empty()) {
      term->signal(SIGTERM);
    } else {
      term->send(c.keys);
    }
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(c.exit_code)) << term->dump();
    // A signal must leave the terminal no worse than a key does, so one check serves all three
    // endings.
    expect_clear_and_as_found(*term);
  }
}

TEST_F(TeamsE2E, AResizeWhileAPageShowsDrawsThePageAgain) {
  auto term = start(team_program("ALE-BAL"), options());
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  // Rows come first, then columns: the key line must move from row 25 to row 30.
  term->resize(30, 100);
  // As tall as the terminal now: the first page holds all 20 of April's lines.
  ASSERT_TRUE(term->wait_for_text(30, "PgDn", kTimeout)) << term->dump();
  term->send("\x1b[6~");
  // The total is left out of the text because taller pages change how many there are.
  ASSERT_TRUE(term->wait_for_text(2, "Page 2 of", kTimeout)) << term->dump();
  // Plain "May", not "April (continued)" as on page 2 at 25 rows: the taller first page has used
  // up April.
  EXPECT_EQ(term->row_trimmed(4), "May");
  EXPECT_NE(term->row_text(30).find("PgDn"), std::string::npos);
  term->send("\x1b");
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  EXPECT_EQ(term->termios_now(), term->initial_termios());
}

// The common sizes of terminals: the key line on the last row, every fact of a game in view.
TEST_F(TeamsE2E, PagesFitTheTerminalWithTheKeyLineOnItsLastRow) {
  // The expected rows count from 1 and belong to the size. At 40 columns the first game stands on
  // row 11 instead of 9, and its line takes a shorter form, with the date in digits and the
  // opponent abbreviated.
  struct Case {
    int rows, cols;
    int first_game_row;
    std::string first_game;
    std::string key_line_part;
  };
  const Case cases[] = {
      {24, 80, 9, "  " + kFirstGame, "Esc Exit"},
      {25, 40, 11, "Mon   4/8 vs CWS D L 1-9           0-1", "Esc"},
      {24, 40, 11, "Mon   4/8 vs CWS D L 1-9           0-1", "Esc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    auto term = start_team("ALE-BAL", c.rows, c.cols);
    // Finding the key line on row c.rows is itself part of the test: a page laid out for 25 rows
    // would not have it on row 24.
    ASSERT_TRUE(term->wait_for_text(c.rows, c.key_line_part, kTimeout)) << term->dump();
    EXPECT_EQ(term->row_trimmed(c.first_game_row), c.first_game) << term->dump();
    EXPECT_NE(term->row_text(1).find("Baltimore Orioles"), std::string::npos);
    // The row above the key line stays blank, so the games end two rows above the bottom.
    EXPECT_EQ(term->row_trimmed(c.rows - 1), "");
    term->send("q");
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
    expect_clear_and_as_found(*term);
  }
}

// The row shown black on light grey, or 0.
int highlighted_row(TerminalHarness& term) {
  for (int row = 1; row <= term.rows(); ++row) {
    // Column 1 is enough, since the highlight runs across the whole row. The 0 returned when no
    // row matches is not a screen row, so a comparison with an expected row simply fails and the
    // wait goes on.
    if (term.bg(row, 1) == 7 && term.fg(row, 1) == 0) return row;
  }
  return 0;
}

// Follows one highlighted game through the keys. Each step starts from the row the step before has
// left, so the expected rows hold only in this order: 9, 10, 12, 11, then 11 again across two page
// turns.
TEST_F(TeamsE2E, LineKeysMoveTheCurrentGameAndThePageKeysKeepItsRow) {
  auto term = start(team_program("ALE-BAL"), options());
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  EXPECT_EQ(highlighted_row(*term), 9);
  term->send("\x1b[B");  // Down
  ASSERT_TRUE(term->wait_for([&] { return highlighted_row(*term) == 10; }, kTimeout))
      << term->dump();
  EXPECT_TRUE(on_first_page(*term)) << "the screen moved";
  term->send("jj");
  ASSERT_TRUE(term->wait_for([&] { return highlighted_row(*term) == 12; }, kTimeout))
      << term->dump();
  EXPECT_EQ(term->row_trimmed(12),
            "  Sat Apr 13  at  Texas Rangers         Night  W 11-4          2-2");
  term->send("k");
  ASSERT_TRUE(term->wait_for([&] { return highlighted_row(*term) == 11; }, kTimeout))
      << term->dump();
  term->send("\x1b[6~");  // PgDn: the next page, the same row
  ASSERT_TRUE(term->wait_for_text(2, "Page 2 of 11", kTimeout)) << term->dump();
  // Waited for separately from the page number, as the header may arrive before the highlight is
  // drawn.
  ASSERT_TRUE(term->wait_for([&] { return highlighted_row(*term) == 11; }, kTimeout))
      << term->dump();
  EXPECT_EQ(term->row_trimmed(11),
            "  Wed May  1  vs  Seattle Mariners      Night  W 2-1          7-12");
  term->send("\x7f");  // Backspace: a page back
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  EXPECT_EQ(highlighted_row(*term), 11);
  // Down past the page's last row scrolls the page a line.
  term->send(std::string(13, 'j'));
  ASSERT_TRUE(term->wait_for_text(4, "charge from and is copyrighted", kTimeout)) << term->dump();
  EXPECT_EQ(highlighted_row(*term), 23);
  term->send("G");  // the last game
  ASSERT_TRUE(term->wait_for_text(2, "Page 10 of 11", kTimeout)) << term->dump();
  // The page number alone would not show which game is current, so the highlighted row must carry
  // the last date as well.
  ASSERT_TRUE(term->wait_for(
      [&] {
        return term->row_text(highlighted_row(*term)).find("Sun Oct  6") != std::string::npos;
      },
      kTimeout))
      << term->dump();
  term->send("g");
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  EXPECT_EQ(highlighted_row(*term), 9);
  term->send("q");
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
}

// D, / and n, ? on the common sizes: the Twins' last game, a date past the season, the
// Detroit games one after the other, the keys' page.
TEST_F(TeamsE2E, ADateASearchAndTheHelpOnEverySize) {
  // Both texts are parts of a game's row as that width shows it: full names at 80 columns,
  // abbreviations at 40. The spaces around the short name keep it from matching inside a longer
  // word.
  struct Case {
    int rows, cols;
    std::string last_game, detroit_games;
  };
  const Case cases[] = {
      {25, 80, "Sun Oct  6  vs  Toronto Blue Jays", "vs  Detroit Tigers"},
      {24, 80, "Sun Oct  6  vs  Toronto Blue Jays", "vs  Detroit Tigers"},
      {25, 40, "Sun  10/6 vs TOR", " DET "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    auto term = start_team("ALW-MIN", c.rows, c.cols);
    ASSERT_TRUE(term->wait_for_text(c.rows, "Esc", kTimeout)) << term->dump();
    // Reads the screen anew at each call, so it can stand inside a wait and follow the highlight
    // as it moves.
    const auto current = [&] { return term->row_text(highlighted_row(*term)); };
    term->send("D");
    ASSERT_TRUE(term->wait_for_text(c.rows, "Date:", kTimeout)) << term->dump();
    term->send("10/6\r");
    ASSERT_TRUE(
        term->wait_for([&] { return current().find(c.last_game) != std::string::npos; }, kTimeout))
        << term->dump();
    // The key, the date and Enter go in one piece, so what is typed ahead must reach the date
    // prompt.
    term->send("D10/27\r");
    ASSERT_TRUE(term->wait_for_text(c.rows, "Oct 27 is past the regular season", kTimeout))
        << term->dump();
    // A date past the season gives a message and leaves the current game where it was, on the last
    // one.
    EXPECT_NE(current().find(c.last_game), std::string::npos);
    // The search starts from the season's last game, so the match lies earlier in the schedule.
    // The full city name is typed at 40 columns too, where the row shows only the abbreviation.
    term->send("/Detroit\r");
    ASSERT_TRUE(term->wait_for([&] { return current().find(c.detroit_games) != std::string::npos; },
                               kTimeout))
        << term->dump();
    // A copy of the row, date included. Two games against the same opponent differ in it, so a
    // changed row that still names Detroit proves that n went on to another game.
    const std::string first = current();
    term->send("n");
    ASSERT_TRUE(term->wait_for(
        [&] { return current() != first && current().find(c.detroit_games) != std::string::npos; },
        kTimeout))
        << term->dump();
    term->send("?");
    ASSERT_TRUE(term->wait_for_text(1, "1991 Keys", kTimeout)) << term->dump();
    EXPECT_NE(term->row_text(4).find("Keys"), std::string::npos);
    // Space only closes the keys' page here; the schedule comes back.
    term->send(" ");
    ASSERT_TRUE(term->wait_for_text(1, "1991 Schedule", kTimeout)) << term->dump();
    term->send("q");
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
    expect_clear_and_as_found(*term);
  }
}

TEST_F(TeamsE2E, TheSeasonAndStandingsKeysShowTheirScreensAndComeBack) {
  auto term = start(team_program("ALE-BAL"), options());
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  term->send("t");  // the standings after the first page's last game
  // The date comes from the page the user was on: Apr 26 is the last date on the first page at
  // this size.
  ASSERT_TRUE(term->wait_for_text(4, "Standings after Apr 26", kTimeout)) << term->dump();
  EXPECT_NE(term->row_text(1).find("1991 Standings"), std::string::npos);
  // The same key leads back, so its label names the schedule while the standings show.
  EXPECT_NE(term->row_text(25).find("T Schedule"), std::string::npos);
  EXPECT_EQ(term->row_trimmed(6),
            " American League East   W   L   Pct   GB National League East   W   L   Pct   GB");
  term->send("\x1b[F");  // End: the last game's page, the season's end
  ASSERT_TRUE(term->wait_for_text(4, "Final standings", kTimeout)) << term->dump();
  term->send("\x1b[6~");  // the page below them: the season page
  ASSERT_TRUE(term->wait_for_text(2, "Page 11 of 11", kTimeout)) << term->dump();
  // Leaving the standings keeps the place reached inside them. The page keys had moved on to page
  // 11, so the season page shows and not the first page, from which the standings were opened.
  term->send("T");
  ASSERT_TRUE(term->wait_for_text(4, "1991 Season", kTimeout)) << term->dump();
  // 67 wins in 162 games are 0.4136, shown as .414.
  EXPECT_EQ(term->row_trimmed(5), "  Record      67-95, .414");
  term->send("\x1b[H");
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  term->send("s");
  ASSERT_TRUE(term->wait_for_text(4, "1991 Season", kTimeout)) << term->dump();
  term->send("S");  // back where it came from
  ASSERT_TRUE(term->wait_for([&] { return on_first_page(*term); }, kTimeout)) << term->dump();
  term->send("q");
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  expect_clear_and_as_found(*term);
}

// Only standard output goes to the file; the harness still watches the terminal. An empty output()
// thus shows that not even a query or a mode change was sent there.
TEST_F(TeamsE2E, RedirectedOutputGetsPlainTextAndTheTerminalIsNotTouched) {
  Options o = options();
  o.stdout_file = out_file("orioles.txt");
  auto term = start(team_program("ALE-BAL"), o);
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  EXPECT_EQ(term->output(), "") << "something was sent to the terminal";
  EXPECT_EQ(term->termios_now(), term->initial_termios());

  // Read only after the program has ended, when all its output is in the file.
  const std::string text = read_file(o.stdout_file);
  EXPECT_TRUE(text.starts_with("Baltimore Orioles\nAmerican League East\n1991 Schedule\n"));
  // The line ends on both sides make this a whole line, without the indent the screen version has.
  EXPECT_NE(text.find("\n" + kFirstGame + "\n"), std::string::npos);
  EXPECT_NE(text.find("\n1991 Season\nRecord      67-95, .414\n"), std::string::npos);
  EXPECT_NE(text.find("parties may contact Retrosheet at \"www.retrosheet.org\".\n"),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("shared under the same licence.\n"));
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// A full disk must not pass for a written schedule: the failure is named on standard error.
TEST_F(TeamsE2E, APlainTextThatCannotBeWrittenIsReported) {
  // A write to this device fails with ENOSPC, which stands in for a full disk without filling one.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Options o = options();
  o.stdout_file = "/dev/full";
  auto term = start(team_program("ALE-BAL"), o);
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(1)) << term->dump();
  // The system's own text for the error is looked for, and not a fixed wording. It shows up in
  // output() because standard error is still the terminal.
  EXPECT_NE(term->output().find(std::strerror(ENOSPC)), std::string::npos) << term->output();
  EXPECT_EQ(term->output().find('\x1b'), std::string::npos) << "the terminal was taken";
  EXPECT_EQ(term->termios_now(), term->initial_termios());
}

TEST_F(TeamsE2E, EachOfThe26NamesShowsItsOwnTeam) {
  for (std::size_t i = 0; i < std::size(kTeamPrograms); ++i) {
    SCOPED_TRACE(kTeamPrograms[i]);
    struct stat link {};
    // lstat looks at the name itself; stat would follow the link and report the file behind it,
    // and the check for a link would then fail for a proper one.
    ASSERT_EQ(lstat(team_program(kTeamPrograms[i]).c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    Options o = options();
    o.stdout_file = out_file(kTeamPrograms[i]);
    auto term = start(team_program(kTeamPrograms[i]), o);
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
    const std::string text = read_file(o.stdout_file);
    // The line end after the name makes it the entire first line, so a longer name that merely
    // begins the same way does not pass.
    EXPECT_TRUE(text.starts_with(std::string(kTeamNames[i]) + "\n")) << text.substr(0, 80);
  }
}

TEST_F(TeamsE2E, TheNameAsArgumentPicksTheTeamAndAnUnknownNameIsRefused) {
  // The two kinds of outcome exclude each other: code 0 comes with text on standard output and a
  // silent terminal, code 2 with a message on the terminal and an empty file. A name given as an
  // argument goes before the name the program is run by, and "--" ends the options, so what
  // follows it is read as a team name.
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int exit_code;
    std::string first_line;  // of standard output; empty: none
    std::string on_screen;   // on standard error, which is the terminal; empty: nothing
  };
  // clang-format off
  const Case cases[] = {
      {"gamedays-team", {"NLW-SF"}, 0, "San Francisco Giants", ""},
      {"ALE-BAL", {"NLE-NY"}, 0, "New York Mets", ""},
      {"gamedays-team", {"ale-bal"}, 0, "Baltimore Orioles", ""},
      {"ALE-BAL", {"nlw-Sf"}, 0, "San Francisco Giants", ""},
      {"gamedays-team", {"--", "alw-kc"}, 0, "Kansas City Royals", ""},
      {"gamedays-team", {"twins"}, 0, "Minnesota Twins", ""},
      {"gamedays-team", {"MIN"}, 0, "Minnesota Twins", ""},
      {"gamedays-team", {"Minnesota Twins"}, 0, "Minnesota Twins", ""},
      {"gamedays-team", {"11"}, 0, "Minnesota Twins", ""},
      {"ALE-BAL", {"--list"}, 0, " 1  ALE-BAL  BAL  Baltimore Orioles", ""},
      {"gamedays-team", {"XYZ"}, 2, "", "no team program is called \"XYZ\""},
      {"gamedays-team", {"ALE-BALL"}, 2, "", "no team program is called \"ALE-BALL\""},
      // What was typed is shown escaped: the terminal must not act on it.
      {"gamedays-team", {"\x1b[2J\x1b]0;x\a"}, 2, "",
       "no team program is called \"\\x1b[2J\\x1b]0;x\\x07\""},
      {"gamedays-team", {}, 2, "", "which team?"},
      {"ALE-BAL", {"ALE-BOS", "ALE-CLE"}, 2, "", "too many arguments"},
      {"gamedays-team", {"--bogus"}, 2, "", "unknown option \"--bogus\""},
      {"ALE-BAL", {"-h"}, 2, "", "unknown option \"-h\""},
      {"gamedays-team", {"--bogus", "ALE-BAL"}, 2, "", "Try 'gamedays-team --help'"},
      {"gamedays-team", {"--", "--bogus"}, 2, "", "no team program is called \"--bogus\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // front() must not be called on an empty vector, and one case has no arguments.
    SCOPED_TRACE(c.program + " " + (c.args.empty() ? "" : c.args.front()));
    Options o = options(c.args);
    o.stdout_file = out_file("out.txt");
    auto term = start(team_program(c.program), o);
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(c.exit_code)) << term->dump();
    const std::string text = read_file(o.stdout_file);
    // An empty first_line demands an empty file and does not mean that the check is left out; the
    // same holds for on_screen below.
    if (c.first_line.empty()) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_TRUE(text.starts_with(c.first_line + "\n")) << text.substr(0, 80);
    }
    if (c.on_screen.empty()) {
      EXPECT_EQ(term->output(), "");
    } else {
      EXPECT_NE(term->output().find(c.on_screen), std::string::npos) << term->output();
      // This serves two purposes: the program has not started to draw, and escape characters typed
      // in an argument have not come back raw.
      EXPECT_EQ(term->output().find('\x1b'), std::string::npos) << "the terminal was taken";
    }
    EXPECT_EQ(term->termios_now(), term->initial_termios());
  }
}

TEST_F(TeamsE2E, ListNamesThe26TeamsAndAnUnknownNameIsOneLine) {
  Options o = options({"--list"});
  o.stdout_file = out_file("list.txt");
  auto term = start(team_program("gamedays-team"), o);
  ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
  std::istringstream list(read_file(o.stdout_file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  // This has to stop the test on a mismatch, since the loop uses the line number as an index into
  // tables of 26 entries.
  ASSERT_EQ(lines.size(), 26u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // Looking up both tables by line number checks the order of the list too, and so the numbers
    // users may type.
    EXPECT_NE(lines[i].find(kTeamPrograms[i]), std::string::npos);
    EXPECT_TRUE(lines[i].ends_with(kTeamNames[i]));
  }
  // Standard output is not redirected here, so output() holds both streams, and comparing all of
  // it shows that nothing else was written.
  auto refused = start(team_program("gamedays-team"), options({"twinz"}));
  ASSERT_EQ(refused->wait_exit(kTimeout), std::optional<int>(2)) << refused->dump();
  // The terminal turns the program's line end into carriage return and line feed, hence the single
  // "\r\n" at the end.
  EXPECT_EQ(refused->output(),
            "gamedays-team: no team program is called \"twinz\"; 'gamedays-team --list' names "
            "the teams\r\n");
}

// Any option but --help and --version stops the menu before it takes the terminal: a word on
// standard error, which names the option, and exit code 2.
TEST_F(TeamsE2E, TheMenuRefusesAnUnknownOptionOnStandardError) {
  const std::string menu = env_or_empty("GAMEDAYS_BINARY");
  if (menu.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY is not set";
  struct Case {
    std::vector<std::string> args;
    std::string on_screen;
  };
  // Options are matched in full and by case: "--help=all" and "--Version" are both unknown. One is
  // also found behind an ordinary word, and an unknown option wins over a --help that follows it.
  const Case cases[] = {
      {{"--bogus"}, "gamedays: unknown option \"--bogus\""},
      {{"-h"}, "unknown option \"-h\""},
      {{"--help=all"}, "unknown option \"--help=all\""},
      {{"ALE-BAL", "--Version"}, "unknown option \"--Version\""},
      {{"--\x1b[31m"}, "unknown option \"--\\x1b[31m\""},
      {{"--bogus", "--help"}, "Try 'gamedays --help'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Options o = options(c.args);
    o.stdout_file = out_file("menu.txt");
    auto term = start(menu, o);
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(2)) << term->dump();
    EXPECT_EQ(read_file(o.stdout_file), "");
    EXPECT_NE(term->output().find(c.on_screen), std::string::npos) << term->output();
    // The usage line goes with each refusal, whichever option caused it.
    EXPECT_NE(term->output().find("Usage: gamedays [--help | --version]"), std::string::npos);
    EXPECT_EQ(term->output().find('\x1b'), std::string::npos) << "the terminal was taken";
    EXPECT_EQ(term->termios_now(), term->initial_termios());
  }
}

// --help and --version, on the terminal itself: text only, no control sequence, no raw mode.
TEST_F(TeamsE2E, HelpAndVersionOfBothProgramsLeaveTheTerminalAlone) {
  const std::string menu = env_or_empty("GAMEDAYS_BINARY");
  struct Case {
    std::string program;
    std::string option;
    std::vector<std::string> expected;
  };
  // A vector and not an array, because the menu's cases are added only when its path is known.
  std::vector<Case> cases = {
      {team_program("ALE-BAL"),
       "--help",
       {"PgDn", "PgUp", "Home", "End", "Esc", "NLW-SF", "after the page's last date", "Enter"}},
      {team_program("gamedays-team"), "--version", {"gamedays-team", "1."}},
  };
  // Without the menu the test still runs for the team programs, where the other menu tests skip.
  if (!menu.empty()) {
    cases.push_back({menu,
                     "--help",
                     {"Ctrl+\\", "Ctrl+Break", "Ctrl+]", "Ctrl+NumLock", "Ctrl+^", "Ctrl+PrtSc",
                      "COMSPEC", "NO87", "GAMEDAYS_PRINTER", "GAMEDAYS_AUDIO_FILE", "Backspace"}});
    cases.push_back({menu, "--version", {"gamedays", "1."}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.option);
    // Standard output stays on the terminal on purpose: this is where the program would normally
    // take over the screen, so the option must be handled before that.
    auto term = start(c.program, options({c.option}));
    ASSERT_EQ(term->wait_exit(kTimeout), std::optional<int>(0)) << term->dump();
    const std::string& shown = term->output();
    for (const std::string& text : c.expected) {
      EXPECT_NE(shown.find(text), std::string::npos) << text << " missing in:\n" << shown;
    }
    // No escape byte at all, so the text can also be piped or scrolled back like that of any other
    // command.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "the terminal was taken over";
    EXPECT_EQ(term->termios_now(), term->initial_termios());
  }
}

}  // namespace
}  // namespace gd::e2e
