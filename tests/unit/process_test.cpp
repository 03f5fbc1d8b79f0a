// The hand-over to the command interpreter on the fake platform: what the interpreter is given,
// the order of giving back and taking over, the result rule and the cursor the menu adopts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/lifecycle/lifecycle.h"
#include "console/process/process.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

using platform::CursorReport;
using test::FakePlatform;
using ChildRun = FakePlatform::Run;
using Arguments = std::vector<std::string>;

constexpr std::string_view kInterpreter = "/usr/local/bin/command";
constexpr std::string_view kReportTail = " in line No line number in module GAMEDAYS at address ";

bool screen_shows(const FakePlatform& fake, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (fake.row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// What a team program leaves behind on the screen.
void draw_as_child(FakePlatform& fake, int row, std::string_view text) {
  int column = 1;
  for (char c : text) {
    fake.video().put(row, column++, pc::Cell{static_cast<std::uint8_t>(c), 0x07});
  }
}

// One console, started, on the fake platform, with COMSPEC set.
class HandOver : public ::testing::Test {
 protected:
  HandOver() {
    fake.environment = {"COMSPEC=" + std::string(kInterpreter)};
    console.screen.start();
  }

  // The error `run_command` raised, if any.
  std::optional<ErrorCode> raised_by_run(std::string_view command_text) {
    try {
      process::run_command(console, command_text);
    } catch (const Ending& ending) {
      EXPECT_EQ(ending.kind, Ending::Kind::error);
      return ending.code;
    }
    return std::nullopt;
  }

  FakePlatform fake;
  platform::Platform services = fake.services();
  console::Console console{services};
};

TEST_F(HandOver, CommandTextReachesTheInterpreterByteForByteUpTo124Characters) {
  struct Case {
    std::string text;
    Arguments arguments;
  };
  const std::string longest(124, 'A');
  const Case cases[] = {
      {"ALE-BAL", {"/C", "ALE-BAL"}},
      {"NLW-SF", {"/C", "NLW-SF"}},
      {"", {}},
      {longest, {"/C", longest}},
      // No case change, no blank removed, no character taken for a shell's.
      {" ale-bal  ", {"/C", " ale-bal  "}},
      {"A B;C|$(D)\x82", {"/C", "A B;C|$(D)\x82"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " '" + c.text + "'");
    fake.runs.clear();
    EXPECT_EQ(raised_by_run(c.text), std::nullopt);
    EXPECT_EQ(fake.runs, (std::vector<ChildRun>{{std::string(kInterpreter), c.arguments}}));
  }
}

TEST_F(HandOver, TextOf125CharactersRaisesError5BeforeAnythingIsGivenBack) {
  console.tones.sound_tone(440, 10.0f, [] {});
  EXPECT_EQ(raised_by_run(std::string(125, 'A')), error::kIllegalFunctionCall);
  EXPECT_TRUE(fake.runs.empty());
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ(fake.speaker.closes, 0);
  EXPECT_TRUE(console.tones.running());  // not even the tone player was stopped
}

TEST(HandOverEnding, TextOf125CharactersEndsWithTheIllegalFunctionCallReport) {
  FakePlatform fake;
  fake.environment = {"COMSPEC=/bin/command"};
  fake.then_type("k");  // the key that returns to the system
  platform::Platform services = fake.services();
  const int exit_code = lifecycle::run_program(services, [](console::Console& console) {
    process::run_command(console, std::string(125, 'X'));
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_FALSE(fake.script_used_up);
  EXPECT_TRUE(screen_shows(fake, "Illegal function call" + std::string(kReportTail)));
  EXPECT_TRUE(screen_shows(fake, "Hit any key to return to system"));
  EXPECT_TRUE(fake.runs.empty());
  ASSERT_EQ(fake.calls.size(), 1u);  // only the ending's give-back
  EXPECT_TRUE(fake.calls[0].starts_with("give_back(end)"));
}

TEST(InterpreterLookUp, FirstComspecEntryWinsElseTheSystemsOwn) {
  const platform::CommandInterpreter own{"/own/shell", "-k"};
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::string text;
    process::Interpreter expected;
  };
  const Case cases[] = {
      {"two COMSPEC entries",
       {"PATH=/bin", "COMSPEC=/first/cmd", "COMSPEC=/second/cmd"},
       "ALE-BAL",
       {"/first/cmd", {"/C", "ALE-BAL"}}},
      {"COMSPEC after SHELL still wins",
       {"SHELL=/bin/bash", "COMSPEC=/dos/command.com"},
       "NLW-SF",
       {"/dos/command.com", {"/C", "NLW-SF"}}},
      {"a name that only ends in COMSPEC",
       {"MYCOMSPEC=/not/this", "SHELL=/bin/zsh"},
       "ALE-BAL",
       {"/own/shell", {"-k", "ALE-BAL"}}},
      {"lower case and a bare name do not count",
       {"comspec=/not/this", "COMSPEC", "COMSPEC =/nor/this"},
       "ALE-BAL",
       {"/own/shell", {"-k", "ALE-BAL"}}},
      {"no COMSPEC", {}, "ALE-BAL", {"/own/shell", {"-k", "ALE-BAL"}}},
      {"empty text with COMSPEC", {"COMSPEC=/bin/cmd"}, "", {"/bin/cmd", {}}},
      {"empty text without COMSPEC", {"SHELL=/bin/bash"}, "", {"/own/shell", {}}},
      // The value is a path, up to its end, whatever it holds; it is never split.
      {"value with blanks, equals and shell characters",
       {"COMSPEC=/a dir/x=y; rm -rf * | $(z)"},
       "ALE-BAL",
       {"/a dir/x=y; rm -rf * | $(z)", {"/C", "ALE-BAL"}}},
      {"empty value", {"COMSPEC=", "SHELL=/bin/bash"}, "ALE-BAL", {"", {"/C", "ALE-BAL"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(process::interpreter_for(c.environment, c.text, own), c.expected);
  }
}

TEST_F(HandOver, GivesBackRunsAndTakesOverInOrder) {
  fake.environment.push_back("NO87=Emulated");
  fake.cursor_after_child = CursorReport{12, 30};
  console.screen.place_cursor(5, 10);
  bool speaker_closed_for_child = false;
  bool no87_before_child = true;
  fake.during_run = [&](FakePlatform& f) {
    speaker_closed_for_child = f.speaker.closes == 1 && !f.speaker.running();
    no87_before_child = screen_shows(f, "Emulated");
  };

  EXPECT_EQ(raised_by_run("ALE-BAL"), std::nullopt);

  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"give_back(child) at 5,10 shown underline",
                                      "run " + std::string(kInterpreter), "take_back"}));
  EXPECT_TRUE(speaker_closed_for_child);
  EXPECT_FALSE(no87_before_child);
  // The floating-point text comes again where the child left the cursor; the console then
  // stands after it, hidden.
  EXPECT_EQ(fake.row(12).substr(29, 8), "Emulated");
  EXPECT_EQ(fake.video().cursor.row, 13);
  EXPECT_EQ(fake.video().cursor.column, 1);
  EXPECT_FALSE(fake.video().cursor.visible);
  EXPECT_EQ(fake.speaker.starts, 0);  // the tone player stays stopped
}

TEST_F(HandOver, StartResultDecidesTheErrorAfterEverythingIsTakenBack) {
  struct Case {
    int result;
    std::optional<ErrorCode> error;
  };
  // clang-format off
  const Case cases[] = {
      {0, std::nullopt},
      {2, error::kIllegalFunctionCall},  // file not found
      {5, error::kIllegalFunctionCall},  // access denied
      {11, error::kIllegalFunctionCall}, // bad format
      {8, error::kOutOfMemory},
      {-1, error::kIllegalFunctionCall},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("result " + std::to_string(c.result));
    fake.calls.clear();
    fake.run_result = c.result;
    fake.cursor_after_child = CursorReport{7, 3};
    console.screen.show_cursor(pc::kUnderlineCursor);
    EXPECT_EQ(raised_by_run("ALE-BAL"), c.error);
    ASSERT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(fake.calls.back(), "take_back");
    // Taken over already when the error is raised: the report starts at the adopted cursor.
    EXPECT_EQ(fake.video().cursor.row, 7);
    EXPECT_EQ(fake.video().cursor.column, 3);
    EXPECT_FALSE(fake.video().cursor.visible);
  }
}

TEST(HandOverEnding, InterpreterThatCannotStartEndsWithItsReportAtTheChildsCursor) {
  struct Case {
    int result;
    std::string message;
  };
  const Case cases[] = {{2, "Illegal function call"}, {8, "Out of memory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakePlatform fake;
    fake.run_result = c.result;
    fake.cursor_after_child = CursorReport{10, 1};
    fake.then_type("k");
    platform::Platform services = fake.services();
    const int exit_code = lifecycle::run_program(
        services, [](console::Console& console) { process::run_command(console, "ALE-BAL"); });
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(fake.runs, (std::vector<ChildRun>{{"/bin/sh", {"-c", "ALE-BAL"}}}));
    // The report's leading line end goes from row 10 to row 11.
    EXPECT_EQ(fake.row(11).substr(0, c.message.size() + kReportTail.size()),
              c.message + std::string(kReportTail));
  }
}

TEST_F(HandOver, SoundingToneIsCutOffAndNotResumed) {
  console.tones.sound_tone(440, 10.0f, [] {});
  console.tones.sound_tone(880, 10.0f, [] {});
  for (int i = 0; i < 5; ++i) fake.speaker.step();
  ASSERT_TRUE(fake.speaker.running());
  bool silent_for_child = false;
  fake.during_run = [&](FakePlatform& f) { silent_for_child = !f.speaker.running(); };

  EXPECT_EQ(raised_by_run("ALE-BAL"), std::nullopt);

  EXPECT_TRUE(silent_for_child);
  EXPECT_EQ(fake.speaker.stop_steps, std::vector<int>{5});
  ASSERT_FALSE(fake.calls.empty());
  EXPECT_EQ(fake.calls[0].find("tones running"), std::string::npos);
  EXPECT_EQ(console.tones.waiting_tones(), 0);
  EXPECT_EQ(console.tones.steps_left(), 0);
  for (int i = 0; i < 1000; ++i) fake.speaker.step();
  EXPECT_EQ(fake.speaker.starts, 1);
  EXPECT_EQ(fake.speaker.divisors.size(), 1u);  // the second tone never sounded
}

TEST(HandOverCursor, IsAdoptedFromTheChildWithALineEndBelowRow24) {
  struct Case {
    const char* what;
    std::optional<CursorReport> left_at;
    bool no87;
    int child_row;  // where the child's row 24 ends up
    int no87_row;   // where the floating-point text ends up; 0: none
    int row;
    int column;
  };
  const Case cases[] = {
      {"inside the window", CursorReport{10, 5}, false, 24, 0, 10, 5},
      {"on the window's last cell", CursorReport{24, 80}, false, 24, 0, 24, 80},
      {"on row 25", CursorReport{25, 7}, false, 23, 0, 24, 1},
      {"beyond a larger terminal's screen", CursorReport{40, 120}, false, 23, 0, 24, 1},
      // The text scrolls the whole screen, then the line end scrolls the window.
      {"on row 25 with the floating-point text", CursorReport{25, 1}, true, 22, 23, 24, 1},
      {"no answer: the console's own", std::nullopt, false, 24, 0, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform fake;
    fake.environment = {"COMSPEC=/bin/command"};
    if (c.no87) fake.environment.push_back("NO87=Emulated");
    fake.cursor_after_child = c.left_at;
    fake.during_run = [](FakePlatform& f) { draw_as_child(f, 24, "CHILD"); };
    platform::Platform services = fake.services();
    console::Console console(services);
    console.screen.start();
    console.screen.place_cursor(5, 10);

    process::run_command(console, "ALE-BAL");

    EXPECT_EQ(fake.row(c.child_row).substr(0, 5), "CHILD");
    if (c.no87_row != 0) {
      EXPECT_EQ(fake.row(c.no87_row).substr(0, 8), "Emulated");
    }
    EXPECT_EQ(console.screen.row(), c.row);
    EXPECT_EQ(console.screen.column(), c.column);
    EXPECT_EQ(fake.video().cursor.row, c.row);
    EXPECT_EQ(fake.video().cursor.column, c.column);
    EXPECT_FALSE(fake.video().cursor.visible);
  }
}

// After a child the terminal shows what the child left until the menu clears it; the NO87
// text is written there, at the child's cursor.
TEST(HandOverCursor, TheNo87TextAfterAChildIsWrittenAtTheTerminalsCursor) {
  FakePlatform fake;
  fake.environment = {"COMSPEC=/bin/command", "NO87=Emulated"};
  fake.cursor_after_child = CursorReport{12, 1};
  platform::Platform services = fake.services();
  console::Console console(services);
  console.screen.start();
  console.screen.clear_screen();
  process::run_command(console, "ALE-BAL");
  EXPECT_TRUE(fake.teletype_mode);
  EXPECT_EQ(fake.teletype_bytes, "Emulated\r\n");
  EXPECT_EQ(console.screen.row(), 13);
  EXPECT_EQ(console.screen.column(), 1);
}

TEST(HandOverFlow, MenuIsDrawnAgainOverWhatTheTeamProgramLeft) {
  FakePlatform fake;
  fake.environment = {"COMSPEC=/bin/command"};
  fake.then_type("x");
  fake.then_type("1\r");
  fake.cursor_after_child = CursorReport{25, 1};
  fake.during_run = [](FakePlatform& f) {
    for (int row = 1; row <= 25; ++row) draw_as_child(f, row, std::string(80, '#'));
  };
  platform::Platform services = fake.services();
  lifecycle::run_program(services, app::run_flow);

  EXPECT_TRUE(fake.script_used_up);
  EXPECT_EQ(fake.runs, (std::vector<ChildRun>{{"/bin/command", {"/C", "ALE-BAL"}}}));
  // The Enter's line end left the cursor at row 24, column 1, where the child finds it.
  ASSERT_FALSE(fake.calls.empty());
  EXPECT_EQ(fake.calls[0], "give_back(child) at 24,1 shown underline");
  EXPECT_FALSE(screen_shows(fake, "#"));
  for (std::size_t i = 0; i < app::kMenuLines.size(); ++i) {
    SCOPED_TRACE("menu row " + std::to_string(i + 1));
    const std::string_view line = app::kMenuLines[i];
    EXPECT_EQ(fake.row(static_cast<int>(i) + 1).substr(0, line.size()), line);
  }
  EXPECT_TRUE(fake.row(24).starts_with(app::kPrompt));
}

}  // namespace
}  // namespace gd
