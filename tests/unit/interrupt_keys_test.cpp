// The Break, Pause and print-echo keys: the keyboard side's table for every key, pressed and
// released, held and not; the order in which the check takes the events; the legacy control
// bytes of terminals without key events, through the key decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/lifecycle/lifecycle.h"
#include "console/screen/screen.h"
#include "console/terminal/key_decoder.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

using console::InterruptKeys;
using pc::KeyEvent;
using pc::KeyId;
using pc::PcKey;
using namespace pc::key_codes;
using test::decoded_keys;

KeyEvent key(KeyId id, bool ctrl = false, bool alt = false, bool release = false) {
  return KeyEvent{.id = id, .release = release, .ctrl = ctrl, .alt = alt};
}

const KeyEvent kBreakKey = key(KeyId::scroll_lock, true);
const KeyEvent kPauseKey = key(KeyId::num_lock, true);
const KeyEvent kPrintEchoKey = [] {
  KeyEvent event = key(KeyId::print_screen, true);
  event.buffered = PcKey{0, kScanCtrlPrintScreen};
  return event;
}();
KeyEvent letter(char c, bool release = false) {
  KeyEvent event = test::press(static_cast<std::uint8_t>(c));
  event.release = release;
  return event;
}
KeyEvent shifted(KeyEvent event) {
  event.shift = true;
  return event;
}

struct Outcome {
  bool consumed = false;
  bool print_echo = false;  // the check flipped print echo on
  bool pause = false;       // a pause event came
  bool break_requested = false;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{consumed " << o.consumed << ", print echo " << o.print_echo << ", pause "
             << o.pause << ", break " << o.break_requested << "}";
}

class InterruptKeysTest : public ::testing::Test {
 protected:
  InterruptKeysTest() : screen(fake, fake, [] {}) { screen.start(); }

  // One key while running: what the keyboard side did with it and what the check took. A
  // pause that the key started is ended by the Break key, which only ends a hold.
  Outcome while_running(InterruptKeys& handling, const KeyEvent& event) {
    Outcome outcome;
    outcome.consumed = handling.consume(event);
    int holds = 0;
    const auto taken = handling.take_events(screen, [&] {
      ++holds;
      handling.consume(kBreakKey);
    });
    outcome.print_echo = screen.print_echo();
    outcome.pause = holds > 0;
    outcome.break_requested = taken == InterruptKeys::Taken::break_requested;
    return outcome;
  }

  // One key while held: the hold is started by the Pause key, the key comes during the hold;
  // when it makes no event the hold goes on, and the Break key then ends it.
  Outcome while_held(InterruptKeys& handling, const KeyEvent& event) {
    Outcome outcome;
    handling.consume(kPauseKey);
    int holds = 0;
    const auto taken = handling.take_events(screen, [&] {
      if (holds++ == 0) {
        outcome.consumed = handling.consume(event);
      } else {
        handling.consume(kBreakKey);
      }
    });
    EXPECT_FALSE(handling.paused());
    outcome.print_echo = screen.print_echo();
    outcome.pause = holds == 1;
    outcome.break_requested = taken == InterruptKeys::Taken::break_requested;
    return outcome;
  }

  test::FakePlatform fake;
  screen::Screen screen;
  InterruptKeys keys;
};

struct Case {
  std::string name;
  KeyEvent event;
  Outcome running;
  Outcome held;
};

TEST_F(InterruptKeysTest, EveryKeyActsAsTheTableSaysPressedAndReleased) {
  const Outcome passed{};
  const Outcome consumed{true, false, false, false};
  const Outcome consumed_pause{true, false, true, false};
  const Case cases[] = {
      {"Ctrl+Scroll Lock", kBreakKey, {true, false, false, true}, consumed_pause},
      {"Ctrl+Shift+Scroll Lock", shifted(kBreakKey), {true, false, false, true}, consumed_pause},
      {"Ctrl+Num Lock", kPauseKey, consumed_pause, consumed},
      {"Ctrl+Alt+Scroll Lock", key(KeyId::scroll_lock, true, true), consumed, consumed},
      {"Ctrl+Alt+Num Lock", key(KeyId::num_lock, true, true), consumed, consumed},
      {"Ctrl+PrtSc", kPrintEchoKey, {false, true, false, false}, {true, true, true, false}},
      {"PrtSc alone", key(KeyId::print_screen), passed, consumed_pause},
      {"Insert", key(KeyId::insert), passed, consumed},
      {"Caps Lock", key(KeyId::caps_lock), passed, consumed},
      {"Num Lock", key(KeyId::num_lock), passed, consumed},
      {"Scroll Lock", key(KeyId::scroll_lock), passed, consumed},
      {"Alt", key(KeyId::alt, false, true), passed, consumed},
      {"Alt+Scroll Lock", key(KeyId::scroll_lock, false, true), passed, consumed},
      {"Ctrl", key(KeyId::ctrl, true), passed, passed},
      {"left Shift", key(KeyId::left_shift), passed, passed},
      {"right Shift", key(KeyId::right_shift), passed, passed},
      {"the letter a", letter('a'), passed, consumed_pause},
      // The Pause key alone is Ctrl+Num Lock to a PC; its release ends no pause.
      {"the dedicated Pause key", key(KeyId::pause), consumed_pause, consumed},
      {"Shift+Pause", shifted(key(KeyId::pause)), consumed_pause, consumed},
      {"release of Pause", key(KeyId::pause, false, false, true), passed, consumed},
      // Releases count only while held, and then like a press of the same key.
      {"release of Ctrl+Scroll Lock", key(KeyId::scroll_lock, true, false, true), passed,
       consumed_pause},
      {"release of Ctrl+Num Lock", key(KeyId::num_lock, true, false, true), passed, consumed},
      {"release of Num Lock", key(KeyId::num_lock, false, false, true), passed, consumed},
      {"release of Ctrl", key(KeyId::ctrl, false, false, true), passed, passed},
      {"release of Shift", key(KeyId::left_shift, false, false, true), passed, passed},
      {"release of a", letter('a', true), passed, consumed_pause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterruptKeys running_keys;
    EXPECT_EQ(while_running(running_keys, c.event), c.running) << "running";
    if (screen.print_echo()) screen.toggle_print_echo();
    InterruptKeys held_keys;
    EXPECT_EQ(while_held(held_keys, c.event), c.held) << "held";
    if (screen.print_echo()) screen.toggle_print_echo();
  }
}

TEST_F(InterruptKeysTest, TheCheckTakesPrintEchoThenPauseThenBreak) {
  // Pause and Break before one check: the pause is taken first, and the Break ends it at
  // once without a hold.
  keys.consume(kPauseKey);
  keys.consume(kBreakKey);
  int holds = 0;
  EXPECT_EQ(keys.take_events(screen, [&] { ++holds; }), InterruptKeys::Taken::break_requested);
  EXPECT_EQ(holds, 0);
  EXPECT_FALSE(keys.paused());

  // Print echo and Break: the echo is switched before the ending starts.
  keys.consume(kPrintEchoKey);
  keys.consume(kBreakKey);
  EXPECT_EQ(keys.take_events(screen, [] {}), InterruptKeys::Taken::break_requested);
  EXPECT_TRUE(screen.print_echo());
}

TEST_F(InterruptKeysTest, EventsAreFlagsNotCounters) {
  // Two print-echo presses before the check flip print echo once.
  keys.consume(kPrintEchoKey);
  keys.consume(kPrintEchoKey);
  EXPECT_EQ(keys.take_events(screen, [] {}), InterruptKeys::Taken::none);
  EXPECT_TRUE(screen.print_echo());
  // Two Pause presses are one pause: the program holds rather than pausing and going on.
  keys.consume(kPauseKey);
  keys.consume(kPauseKey);
  int holds = 0;
  keys.take_events(screen, [&] {
    ++holds;
    keys.consume(kBreakKey);
  });
  EXPECT_EQ(holds, 1);
  // Two Break presses: the first check takes the one event, the next finds none.
  keys.consume(kBreakKey);
  keys.consume(kBreakKey);
  EXPECT_EQ(keys.take_events(screen, [] {}), InterruptKeys::Taken::break_requested);
  EXPECT_EQ(keys.take_events(screen, [] {}), InterruptKeys::Taken::none);
}

TEST_F(InterruptKeysTest, LockKeysAndModifiersDoNotEndTheHold) {
  keys.consume(kPauseKey);
  // clang-format off
  const std::vector<KeyEvent> harmless = {
      key(KeyId::left_shift),      key(KeyId::right_shift), key(KeyId::ctrl, true),
      key(KeyId::alt, false, true), key(KeyId::caps_lock),   key(KeyId::num_lock),
      key(KeyId::scroll_lock),     key(KeyId::insert),      kPauseKey,
  };
  // clang-format on
  std::size_t next = 0;
  const auto taken = keys.take_events(screen, [&] {
    // Every harmless key, then one that ends the hold and is lost.
    if (next < harmless.size()) {
      keys.consume(harmless[next++]);
    } else {
      ++next;
      EXPECT_TRUE(keys.consume(letter('x')));
    }
  });
  EXPECT_EQ(taken, InterruptKeys::Taken::none);
  EXPECT_EQ(next, harmless.size() + 1);
}

// Through the whole console: the keys arrive on the fake keyboard.
TEST(InterruptionCheck, PauseHoldsAtTheCheckUntilAKeyThatIsLost) {
  test::FakePlatform fake;
  platform::Platform services = fake.services();
  console::Console console(services);
  console.screen.start();
  console.keys.start();
  console.check_interrupt_keys();  // installs the handling
  fake.then_keys({kPauseKey});
  fake.wait();
  fake.then_keys({key(KeyId::left_shift)});
  fake.then_keys({letter('z')});
  fake.then_keys({letter('q')});
  console.check_interrupt_keys();
  // The hold saw the Shift, then the z ended it; the z is lost, the q is not yet read.
  EXPECT_EQ(fake.take_key(), std::nullopt);
  fake.wait();
  fake.pump();
  EXPECT_EQ(fake.take_key(), (PcKey{'q', 0}));
}

TEST(InterruptionCheck, BreakDuringAHoldEndsOnlyTheHoldAndATerminationEndsIt) {
  test::FakePlatform fake;
  platform::Platform services = fake.services();
  console::Console console(services);
  console.screen.start();
  console.check_interrupt_keys();
  fake.then_keys({kPauseKey});
  fake.then_keys({kBreakKey});
  fake.wait();
  EXPECT_NO_THROW(console.check_interrupt_keys());
  // The next Break ends the program; a hold cut off by a hang-up ends it too.
  fake.then_keys({kBreakKey});
  fake.wait();
  try {
    console.check_interrupt_keys();
    ADD_FAILURE() << "no ending";
  } catch (const Ending& ending) {
    EXPECT_EQ(ending.kind, Ending::Kind::break_key);
    EXPECT_EQ(ending.code, 0x800D);
  }
  fake.then_keys({kPauseKey});
  fake.wait();
  try {
    console.check_interrupt_keys();  // holds; the script ends: the terminal hangs up
    ADD_FAILURE() << "no ending";
  } catch (const Ending& ending) {
    EXPECT_EQ(ending.kind, Ending::Kind::terminated);
  }
}

// Terminals without key events send control bytes for the three keys.
TEST(LegacyBytes, ControlBytesStandForTheInterruptionKeys) {
  struct LegacyCase {
    std::uint8_t byte;
    KeyId id;
    std::optional<PcKey> buffered;
  };
  const LegacyCase cases[] = {
      {28, KeyId::scroll_lock, std::nullopt},
      {29, KeyId::num_lock, std::nullopt},
      {30, KeyId::print_screen, PcKey{0, kScanCtrlPrintScreen}},
  };
  for (const LegacyCase& c : cases) {
    SCOPED_TRACE(int{c.byte});
    terminal::KeyDecoder decoder;
    std::vector<terminal::Decoded> out;
    const std::uint8_t bytes[] = {c.byte};
    decoder.feed(bytes, out);
    ASSERT_EQ(out.size(), 1u);
    const auto* event = std::get_if<KeyEvent>(&out[0]);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->id, c.id);
    EXPECT_TRUE(event->ctrl);
    EXPECT_FALSE(event->alt);
    EXPECT_FALSE(event->release);
    EXPECT_EQ(event->buffered, c.buffered);
  }
}

TEST(LegacyBytes, CtrlCaretAtTheIntroSwitchesPrintEchoAndEndsTheWait) {
  test::FakePlatform fake;
  fake.then_keys(decoded_keys("\x1e"));
  platform::Platform services = fake.services();
  lifecycle::run_program(services, [](console::Console& console) {
    for (;;) {
      console.check_interrupt_keys();
      if (!console.keys.poll_key().empty()) break;
      console.keys.wait();
    }
    console.check_interrupt_keys();
    console.screen.write_line("echoed");
  });
  EXPECT_EQ(fake.printer_bytes, "echoed\r\n");
}

TEST(LegacyBytes, CtrlBackslashIsTheBreakKeyAndCtrlBracketThePauseKey) {
  test::FakePlatform fake;
  // Ctrl+] holds the program; a second Ctrl+] makes no event while held; a letter ends the
  // hold; Ctrl+\ then ends the program.
  fake.then_keys(decoded_keys("\x1d"));
  fake.then_keys(decoded_keys("\x1d"));
  fake.then_keys(decoded_keys("k"));
  fake.then_keys(decoded_keys("\x1c"));
  fake.then_keys(decoded_keys("e"));  // ends the return-to-system wait
  platform::Platform services = fake.services();
  int checks_passed = 0;
  const int exit_code = lifecycle::run_program(services, [&](console::Console& console) {
    for (;;) {
      console.check_interrupt_keys();
      ++checks_passed;
      console.keys.wait();
    }
  });
  EXPECT_EQ(exit_code, 0);
  // Start, then after the hold ended by k; the Break ends it at the third.
  EXPECT_EQ(checks_passed, 2);
  EXPECT_NE(fake.row(1).find("*Break*"), std::string::npos);
}

// A kitty terminal reports releases: the Pause made by Ctrl+] holds when Ctrl is let go
// before ], as a PC's Pause holds when Ctrl is let go before Num Lock.
TEST(KittyKeys, LettingGoOfThePauseChordInAnyOrderDoesNotEndTheHold) {
  test::FakePlatform fake;
  fake.then_keys(decoded_keys("\x1b[93;5u"
                              "\x1b[57442;1:3u"
                              "\x1b[93;1:3u"));
  fake.then_keys(decoded_keys("\x1b[107u"));   // k ends the hold
  fake.then_keys(decoded_keys("\x1b[92;5u"));  // Ctrl+\ is Break
  fake.then_keys(decoded_keys("e"));
  platform::Platform services = fake.services();
  int checks_passed = 0;
  lifecycle::run_program(services, [&](console::Console& console) {
    for (;;) {
      console.check_interrupt_keys();
      ++checks_passed;
      static_cast<void>(console.keys.poll_key());  // a key that got through is read
      console.keys.wait();
    }
  });
  // Start, then after the hold that k ended; the Break ends it at the third.
  EXPECT_EQ(checks_passed, 2);
  EXPECT_NE(fake.row(1).find("*Break*"), std::string::npos);
}

}  // namespace
}  // namespace gd
