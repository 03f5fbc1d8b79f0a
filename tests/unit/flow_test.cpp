#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "app/menu.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

using test::FakePlatform;

constexpr std::string_view kPrompt =
    "          Select the team number or 27 to EXIT and press [ENTER]  ";

// Runs the whole program on the fake platform; the script ends it with a hang-up unless the
// program ends first.
struct ProgramRun {
  explicit ProgramRun(FakePlatform& platform) : fake(platform) {}
  int start() {
    platform::Platform services = fake.services();
    exit_code = lifecycle::run_program(services, app::run_flow);
    return exit_code;
  }
  FakePlatform& fake;
  int exit_code = -1;
};

bool screen_shows(const FakePlatform& fake, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (fake.row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool ended_by_script(const FakePlatform& fake, int exit_code) {
  return fake.script_used_up && exit_code == 128 + SIGHUP;
}

TEST(ScreenTexts, EveryLineHasItsLengthAndBlanks) {
  struct Line {
    int row;
    std::size_t length;
    std::size_t leading;
    std::size_t trailing;
  };
  // Per screen: (row, length, leading blanks, trailing blanks) of every non-empty line.
  const std::vector<Line> intro = {{3, 71, 9, 0},  {4, 60, 9, 3},  {7, 71, 9, 0},  {10, 66, 9, 0},
                                   {12, 70, 9, 0}, {14, 57, 9, 0}, {17, 66, 9, 0}, {18, 67, 9, 0},
                                   {19, 26, 9, 0}, {23, 50, 27, 0}};
  const std::vector<Line> menu = {{1, 71, 9, 1},   {2, 70, 9, 0},  {3, 70, 9, 0},  {4, 70, 9, 0},
                                  {6, 65, 12, 0},  {7, 63, 8, 0},  {8, 65, 8, 0},  {9, 64, 8, 0},
                                  {10, 72, 8, 0},  {11, 69, 8, 0}, {12, 70, 8, 0}, {13, 30, 8, 1},
                                  {15, 65, 12, 0}, {16, 65, 8, 0}, {17, 66, 8, 0}, {18, 65, 7, 0},
                                  {19, 70, 7, 0},  {20, 67, 7, 0}, {21, 71, 7, 0}, {22, 25, 7, 0}};
  const std::vector<Line> wrong = {{10, 40, 31, 0}, {13, 51, 20, 0}, {16, 48, 23, 0}};
  auto check = [](std::span<const std::string_view> lines, int first_row,
                  const std::vector<Line>& expected) {
    std::size_t non_empty = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      const int row = first_row + static_cast<int>(i);
      SCOPED_TRACE("row " + std::to_string(row));
      for (char c : line) EXPECT_TRUE(c >= 32 && c <= 126);
      if (line.empty()) continue;
      ASSERT_LT(non_empty, expected.size());
      const Line& want = expected[non_empty++];
      EXPECT_EQ(row, want.row);
      EXPECT_EQ(line.size(), want.length);
      EXPECT_EQ(line.find_first_not_of(' '), want.leading);
      EXPECT_EQ(line.size() - 1 - line.find_last_not_of(' '), want.trailing);
    }
    EXPECT_EQ(non_empty, expected.size());
  };
  check(app::kIntroLines, 3, intro);
  check(app::kMenuLines, 1, menu);
  check(app::kWrongEntryLines, 10, wrong);
  EXPECT_EQ(app::kPrompt, kPrompt);
  // The bulletin boards keep their numbers in column 33 and their subjects in column 54.
  for (std::size_t index : {7u, 9u, 11u}) {
    EXPECT_EQ(app::kIntroLines[index].substr(32, 5), "(555)");
    EXPECT_NE(app::kIntroLines[index][53], ' ');
    EXPECT_EQ(app::kIntroLines[index][52], ' ');
  }
}

TEST(TeamTable, NamesStandOnTheMenuWhereTheTableSays) {
  for (const app::TeamRow& team : app::kTeamTable) {
    SCOPED_TRACE(std::string(team.program));
    const std::string_view line = app::kMenuLines[static_cast<std::size_t>(team.menu_row - 1)];
    const std::string number = std::to_string(static_cast<int>(team.number));
    const auto digits_from = static_cast<std::size_t>(team.number_column) - number.size();
    EXPECT_EQ(line.substr(digits_from, number.size()), number);
    EXPECT_EQ(line.substr(static_cast<std::size_t>(team.name_column - 1), team.name.size()),
              team.name);
    EXPECT_TRUE(team.program.size() == 6 || team.program.size() == 7);
    EXPECT_EQ(team.program[3], '-');
  }
}

TEST(Flow, IntroThenMenuWithThePromptOnRow24) {
  FakePlatform fake;
  fake.then_type("x");
  ProgramRun run(fake);
  run.start();
  ASSERT_TRUE(ended_by_script(fake, run.exit_code));
  for (std::size_t i = 0; i < app::kMenuLines.size(); ++i) {
    EXPECT_EQ(fake.row(static_cast<int>(i) + 1).substr(0, app::kMenuLines[i].size()),
              app::kMenuLines[i]);
  }
  EXPECT_EQ(fake.trimmed_row(23), "");
  EXPECT_EQ(fake.row(24).substr(0, kPrompt.size()), kPrompt);
  EXPECT_EQ(fake.video().cursor.row, 24);
  EXPECT_EQ(fake.video().cursor.column, 67);
}

TEST(Flow, TheIntroWaitsWithItsTextsUntilAKeyComes) {
  FakePlatform fake;
  ProgramRun run(fake);
  run.start();
  ASSERT_TRUE(ended_by_script(fake, run.exit_code));
  EXPECT_EQ(fake.trimmed_row(1), "");
  EXPECT_EQ(fake.trimmed_row(2), "");
  EXPECT_EQ(fake.row(3).substr(0, app::kIntroLines[0].size()), app::kIntroLines[0]);
  EXPECT_EQ(fake.row(23).substr(0, app::kIntroLines[20].size()), app::kIntroLines[20]);
  EXPECT_EQ(fake.video().cursor.row, 24);
  EXPECT_EQ(fake.video().cursor.column, 1);
}

// A keyboard on which one key comes in just after the intro's first poll found none: it lands
// in the keyboard buffer during the next interruption check, as a real key can.
class KeyJustAfterAnEmptyPoll final : public platform::Keyboard {
 public:
  explicit KeyJustAfterAnEmptyPoll(FakePlatform& fake) : fake_(fake) {}
  void set_hook(pc::KeyHook* hook) override { fake_.set_hook(hook); }
  void pump() override {
    if (armed_) {
      armed_ = false;
      fake_.type_ahead("x");
    }
    fake_.pump();
  }
  std::optional<pc::PcKey> peek_key() override { return fake_.peek_key(); }
  std::optional<pc::PcKey> take_key() override {
    auto key = fake_.take_key();
    if (!key && !used_) used_ = armed_ = true;
    return key;
  }
  void discard_keys() override { fake_.discard_keys(); }
  void wait() override { fake_.wait(); }
  int termination_signal() const override { return fake_.termination_signal(); }

 private:
  FakePlatform& fake_;
  bool armed_ = false;
  bool used_ = false;
};

TEST(Flow, AKeyThatCameBetweenThePollAndTheWaitLeavesTheIntroAtOnce) {
  FakePlatform fake;
  KeyJustAfterAnEmptyPoll keyboard(fake);
  const platform::Platform own = fake.services();
  platform::Platform services{own.display,     keyboard,     own.waker,     own.streams,
                              own.environment, own.terminal, own.processes, own.speaker};
  const int exit_code = lifecycle::run_program(services, app::run_flow);
  // The script holds no key at all: only the one that came early can have left the intro.
  ASSERT_TRUE(ended_by_script(fake, exit_code));
  EXPECT_EQ(fake.row(1).substr(0, app::kMenuLines[0].size()), app::kMenuLines[0]);
  EXPECT_EQ(fake.row(24).substr(0, kPrompt.size()), kPrompt);
}

TEST(Flow, DispatchOverEveryClassOfTeamNumber) {
  struct Case {
    std::string entry;
    std::vector<std::string> commands;  // what the interpreter was asked to run
    std::vector<std::uint16_t> tones;   // the divisors of the tones that sounded
    int menu_top_row;                   // where the menu's banner stands at the end; 0: gone
  };
  const std::vector<std::uint16_t> wrong_entry = {15909, 5965, 15909, 5965};
  // clang-format off
  const Case cases[] = {
      {"1", {"ALE-BAL"}, {}, 1},
      {"26", {"NLW-SF"}, {}, 1},
      {"6", {"ALE-NY"}, {}, 1},
      {"1.0", {"ALE-BAL"}, {}, 1},
      {"1E0", {"ALE-BAL"}, {}, 1},
      {"01", {"ALE-BAL"}, {}, 1},
      {"0", {}, wrong_entry, 1},
      {"-5", {}, wrong_entry, 1},
      {"28", {}, wrong_entry, 1},
      {"1000", {}, wrong_entry, 1},
      {"", {}, wrong_entry, 1},
      {"3.5", {}, {}, 1},
      {"26.5", {}, {6818}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("entry '" + c.entry + "'");
    FakePlatform fake;
    fake.environment = {"COMSPEC=/bin/command"};
    fake.then_type("x");
    fake.then_type(c.entry + "\r");
    if (!c.tones.empty() && c.tones.size() == 4) fake.then_type("k");  // leaves the W R O N G
    ProgramRun run(fake);
    run.start();
    ASSERT_TRUE(ended_by_script(fake, run.exit_code));
    std::vector<std::string> commands;
    for (const auto& r : fake.runs) {
      EXPECT_EQ(r.program, "/bin/command");
      ASSERT_EQ(r.arguments.size(), 2u);
      EXPECT_EQ(r.arguments[0], "/C");
      commands.push_back(r.arguments[1]);
    }
    EXPECT_EQ(commands, c.commands);
    std::vector<std::uint16_t> tones;
    for (const auto& d : fake.speaker.divisors) tones.push_back(d.divisor);
    EXPECT_EQ(tones, c.tones);
    if (c.menu_top_row == 1) {
      EXPECT_EQ(fake.row(1).substr(0, app::kMenuLines[0].size()), app::kMenuLines[0]);
      EXPECT_EQ(fake.row(24).substr(0, kPrompt.size()), kPrompt);
    } else {
      // Not drawn again: the window scrolled, the old prompt stands on row 23.
      EXPECT_EQ(fake.row(1).substr(0, app::kMenuLines[1].size()), app::kMenuLines[1]);
      EXPECT_EQ(fake.trimmed_row(23), std::string(kPrompt) + c.entry);
      EXPECT_EQ(fake.row(24).substr(0, kPrompt.size()), kPrompt);
    }
  }
}

TEST(Flow, TwentySevenClearsTheScreenAndEndsWithExitCodeZero) {
  FakePlatform fake;
  fake.then_type("x");
  fake.then_type("27\r");
  fake.then_type("never read");
  ProgramRun run(fake);
  EXPECT_EQ(run.start(), 0);
  EXPECT_FALSE(fake.script_used_up);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(fake.trimmed_row(row), "") << "row " << row;
  EXPECT_TRUE(fake.video().cursor.visible);
  EXPECT_EQ(fake.video().cursor.row, 1);
  EXPECT_EQ(fake.video().cursor.column, 1);
  EXPECT_TRUE(fake.runs.empty());
  EXPECT_TRUE(fake.speaker.divisors.empty());
  EXPECT_EQ(fake.stdout_bytes, "");
}

TEST(Flow, WrongEntryScreenStaysBlankForTheFirstTwoTones) {
  FakePlatform fake;
  fake.then_type("x");
  fake.then_type("0\r");
  ProgramRun run(fake);
  run.start();
  ASSERT_TRUE(ended_by_script(fake, run.exit_code));
  for (std::size_t i = 0; i < app::kWrongEntryLines.size(); ++i) {
    const std::string_view line = app::kWrongEntryLines[i];
    EXPECT_EQ(fake.row(10 + static_cast<int>(i)).substr(0, line.size()), line);
  }
  EXPECT_EQ(fake.trimmed_row(9), "");
  EXPECT_EQ(fake.video().cursor.row, 17);
  // The fourth request returns when the second tone has one step left; the texts follow.
  ASSERT_EQ(fake.speaker.divisors.size(), 4u);
  EXPECT_EQ(fake.speaker.divisors[2].step, 199);
}

TEST(Flow, RedirectedInputEndsTheProgramAtItsEnd) {
  FakePlatform fake;
  fake.stdin_console = false;
  fake.stdin_bytes = "";
  ProgramRun run(fake);
  EXPECT_EQ(run.start(), 0);
  EXPECT_FALSE(fake.script_used_up);

  FakePlatform one_byte;
  one_byte.stdin_console = false;
  one_byte.stdin_bytes = "x";
  ProgramRun second(one_byte);
  EXPECT_EQ(second.start(), 0);
  // The entry found the input at its end: the report names it.
  EXPECT_TRUE(screen_shows(one_byte, "Input past end of file in line No line number in module GA"));
}

// The failing place the report ends with, when the hand-over of `team` fails with the
// process runner's `result`; standard output is redirected, so the report is its last line.
std::string place_reported(int team, int result, std::string_view message) {
  FakePlatform fake;
  fake.stdout_console = false;
  fake.run_result = result;
  fake.then_type("x");
  fake.then_type(std::to_string(team) + "\r");
  ProgramRun run(fake);
  EXPECT_EQ(run.start(), 0);
  EXPECT_FALSE(fake.script_used_up);
  const std::string lead =
      std::string(message) + " in line No line number in module GAMEDAYS at address ";
  const std::size_t at = fake.stdout_bytes.rfind(lead);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no report: " << fake.stdout_bytes;
    return {};
  }
  return fake.stdout_bytes.substr(at + lead.size());
}

// Each team's hand-over is a step of its own: the same place for every error it raises and
// in every run, another place for every other team.
TEST(Flow, EveryTeamsHandOverIsAFailingPlaceOfItsOwn) {
  std::set<std::string> places;
  for (int team = 1; team <= 26; ++team) {
    SCOPED_TRACE(team);
    const std::string place = place_reported(team, 2, "Illegal function call");
    ASSERT_EQ(place.size(), 11u);  // XXXX:XXXX and the line end
    EXPECT_EQ(place_reported(team, 8, "Out of memory"), place);
    EXPECT_EQ(place_reported(team, 2, "Illegal function call"), place);
    places.insert(place);
  }
  EXPECT_EQ(places.size(), 26u);
}

}  // namespace
}  // namespace gd
