// The number entry and its line editor in the real program, in a pseudo-terminal: the scroll
// at the 14th character, the rows of the rejection dialogue, the cursor shape of insert mode
// and the bell of a refused key.
#include "tests/e2e/expected_screens.h"
#include "tests/e2e/terminal_harness.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gd::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kBlockShape = 1;  // VTERM_PROP_CURSORSHAPE
constexpr int kUnderlineShape = 2;

const std::string& kLastIntroLine = kIntro.back();
const std::vector<std::string>& kMenuTop = kMenu;

class EntryE2E : public testing::Test {
 protected:
  void SetUp() override {
    const std::string binary = program_under_test();
    if (binary.empty()) GTEST_SKIP() << "GAMEDAYS_BINARY names no program to run";
    Options options;
    options.env = plain_environment();
    term_ = std::make_unique<TerminalHarness>(binary, options);
    ASSERT_TRUE(
        term().wait_for([&] { return term().row_text(23) == padded(kLastIntroLine); }, kTimeout))
        << term().dump();
    term().send("x");
    ASSERT_TRUE(term().wait_for(
        [&] { return rows_are(24, {kPrompt}) && cursor_at(24, kEntryColumn); }, kTimeout))
        << term().dump();
  }

  TerminalHarness& term() { return *term_; }

  bool rows_are(int first_row, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (term().row_text(first_row + static_cast<int>(i)) != padded(texts[i])) return false;
    return true;
  }

  bool cursor_at(int row, int col) {
    auto c = term().cursor();
    return c.row == row && c.col == col;
  }

  bool menu_moved_up(size_t rows) { return rows_are(1, {kMenuTop[rows], kMenuTop[rows + 1]}); }

  long bells() const { return std::count(term_->output().begin(), term_->output().end(), '\a'); }

  std::unique_ptr<TerminalHarness> term_;
};

TEST_F(EntryE2E, FourteenCharactersScrollTheMenuUpOneRow) {
  term().send("1234567890123");
  ASSERT_TRUE(term().wait_for([&] { return cursor_at(24, 80); }, kTimeout)) << term().dump();
  EXPECT_TRUE(menu_moved_up(0));
  term().send("4");
  ASSERT_TRUE(term().wait_for(
      [&] {
        return rows_are(23, {kPrompt + "12345678901234", ""}) && cursor_at(24, 1);
      },
      kTimeout))
      << term().dump();
  EXPECT_TRUE(menu_moved_up(1)) << term().dump();
  term().send("56");
  ASSERT_TRUE(term().wait_for([&] { return rows_are(24, {"56"}) && cursor_at(24, 3); }, kTimeout))
      << term().dump();
}

TEST_F(EntryE2E, RejectedLinesLeaveTheDialogueRows) {
  struct Case {
    const char* line;
    std::vector<std::string> rows;  // from the first dialogue row down to row 24
  };
  // clang-format off
    const std::vector<Case> cases = {
        {"abc", {kPrompt + "abc", "", "Redo from start", kPrompt}},
        {"1E39", {kPrompt + "1E39", "", "Overflow", "Redo from start", kPrompt}},
    };
  // clang-format on
  // One after the other in the same run: the second dialogue scrolls the first away.
  size_t moved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    term().send(std::string(c.line) + "\r");
    const int first = 25 - static_cast<int>(c.rows.size());
    ASSERT_TRUE(term().wait_for(
        [&] { return rows_are(first, c.rows) && cursor_at(24, kEntryColumn); }, kTimeout))
        << term().dump();
    moved += c.rows.size() - 1;
    EXPECT_TRUE(menu_moved_up(moved)) << term().dump();
  }
}

TEST_F(EntryE2E, InsChangesTheCursorShape) {
  ASSERT_TRUE(term().wait_for([&] { return term().cursor().visible; }, kTimeout));
  EXPECT_EQ(term().cursor().shape, kUnderlineShape);
  term().send("12\x1b[2~");  // Ins
  ASSERT_TRUE(term().wait_for([&] { return term().cursor().shape == kBlockShape; }, kTimeout))
      << term().dump();
  EXPECT_TRUE(term().cursor().visible);
  term().send("\x1b[D");  // Left switches insert mode off
  ASSERT_TRUE(term().wait_for(
      [&] { return term().cursor().shape == kUnderlineShape && cursor_at(24, kEntryColumn + 1); },
      kTimeout))
      << term().dump();
}

TEST_F(EntryE2E, UpArrowBeepsAndF1DoesNot) {
  term().clear_output_log();
  term().send("\x1bOP"
              "7");  // F1, then a key whose echo shows that F1 was taken
  ASSERT_TRUE(term().wait_for([&] { return rows_are(24, {kPrompt + "7"}); }, kTimeout))
      << term().dump();
  EXPECT_EQ(bells(), 0);
  term().send("\x1b[A");  // Up
  ASSERT_TRUE(term().wait_for([&] { return bells() > 0; }, kTimeout)) << term().dump();
  term().send("8");
  ASSERT_TRUE(term().wait_for([&] { return rows_are(24, {kPrompt + "78"}); }, kTimeout))
      << term().dump();
  EXPECT_EQ(bells(), 1);
}

}  // namespace
}  // namespace gd::e2e
