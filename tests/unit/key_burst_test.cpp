// Keys that reach the program in one read are taken as presses one after another: the
// interruption check runs between an interruption key and the keys that follow it, as it
// would between two presses on a PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/entry/entry.h"
#include "console/lifecycle/lifecycle.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

struct Outcome {
  std::string text;     // what the line editor returned; empty when the program ended
  std::string row;      // the editor's row without trailing blanks
  std::string printer;  // what reached the printer
  Ending::Kind ending = Ending::Kind::end_program;
};

// Reads, one per wait, `reads` into a line editor on row 10 and ends the program after the
// line, as the whole program would.
Outcome edit_from(const std::vector<std::string_view>& reads) {
  test::FakePlatform fake;
  for (std::string_view bytes : reads) fake.then_keys(test::decoded_keys(bytes));
  // For the return-to-system wait, should the program end there.
  fake.then_keys(test::decoded_keys("e"));
  platform::Platform services = fake.services();
  Outcome outcome;
  bool edited = false;
  lifecycle::run_program(services, [&](console::Console& console) {
    console.screen.place_cursor(10, 1);
    outcome.text = entry::edit_line(console);
    edited = true;
  });
  outcome.row = fake.trimmed_row(10);
  outcome.printer = fake.printer_bytes;
  if (!edited) outcome.ending = Ending::Kind::break_key;
  return outcome;
}

TEST(KeyBurst, EachKeyOfAReadIsSeenByTheKeyboardHandlingBeforeTheNext) {
  struct Case {
    const char* name;
    std::vector<std::string_view> reads;
    std::string text;
    std::string row;
    std::string printer;
    Ending::Kind ending;
  };
  // clang-format off
  const Case cases[] = {
      // Plain keys in one read are typed ahead, all of them.
      {"keys alone", {"987\r"}, "987", "987", "", Ending::Kind::end_program},
      // The '9' ends the hold the Pause key began, and is lost with it.
      {"Pause then keys", {"12", "\x1d" "987\r"}, "1287", "1287", "", Ending::Kind::end_program},
      {"Pause alone, then keys", {"\x1d", "987\r"}, "87", "87", "", Ending::Kind::end_program},
      // The Break ends the entry before the 'x' is typed.
      {"Break then keys", {"1", "2", "\x1c" "x\r"}, "", "12*Break*", "", Ending::Kind::break_key},
      {"Break in the middle", {"12\x1c" "x\r"}, "", "12*Break*", "", Ending::Kind::break_key},
      // Print echo is on for the line that follows it in the same read.
      {"print echo then keys", {"\x1e" "42\r"}, "42", "42", "42", Ending::Kind::end_program},
      {"keys then print echo", {"42\x1e\r"}, "42", "42", "42", Ending::Kind::end_program},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = edit_from(c.reads);
    EXPECT_EQ(outcome.ending, c.ending);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(outcome.row, c.row);
    EXPECT_EQ(outcome.printer, c.printer);
  }
}

// The key wait sees the same: the key after the Pause only ends the hold.
TEST(KeyBurst, TheKeyWaitTakesTheKeyAfterTheOneThatEndedAPause) {
  test::FakePlatform fake;
  fake.then_keys(test::decoded_keys("\x1d"
                                    "987"));
  platform::Platform services = fake.services();
  std::string key;
  lifecycle::run_program(services, [&](console::Console& console) {
    console.screen.start();
    for (;;) {
      console.check_interrupt_keys();
      key = console.keys.poll_key();
      if (!key.empty()) return;
      console.keys.wait();
    }
  });
  EXPECT_EQ(key, "8");
}

// The return-to-system wait comes after the last check: an interruption key there holds back
// nothing, and a key behind it in the same read still ends the wait.
TEST(KeyBurst, NoKeyIsHeldBackOnceTheProgramEnds) {
  test::FakePlatform fake;
  fake.then_keys(test::decoded_keys("\x1c"));
  fake.then_keys(test::decoded_keys("\x1d"
                                    "e"));
  platform::Platform services = fake.services();
  const int exit_code = lifecycle::run_program(services, [](console::Console& console) {
    for (;;) {
      console.check_interrupt_keys();
      console.keys.wait();
    }
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_FALSE(fake.script_used_up);
}

}  // namespace
}  // namespace gd
