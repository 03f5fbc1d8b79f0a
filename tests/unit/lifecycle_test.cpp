// The endings and start-up on the fake platform: the shutdown sequence of every way of
// ending as the list of calls it makes, the Break ending where the cursor stands, the
// return-to-system wait, the reports as a teletype writes them, NO87, and the start-up
// failures, which the fake machine lets happen.
#include <gtest/gtest.h>

#include <csignal>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/menu.h"
#include "console/entry/entry.h"
#include "console/lifecycle/lifecycle.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

using console::Console;
using lifecycle::StartUpServices;
using pc::KeyEvent;
using pc::KeyId;
using namespace pc::key_codes;
using test::FakePlatform;

// The text is 31 characters long, so when the wait is cut short with no line end after it, the
// cursor is left at column 32; the hang-up case of the shutdown test expects that.
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

using test::break_key;

// The machine's answers at start-up, each of which a test can make fail.
struct FakeStartUp final : StartUpServices {
  Version system_version() const override { return version; }
  // Keeps the argument before answering, so a test can see what was asked for even when the answer
  // is a failure.
  bool set_up_floating_point(bool emulate) override {
    emulated = emulate;
    return floating_point;
  }
  bool room_above_stack() const override { return room; }
  Memory take_back_memory() override { return memory; }
  bool take_tone_storage() override { return tone_storage; }
  bool set_up_text_storage() override { return text_storage; }
  bool stack_fits_menu() const override { return stack; }

  // High enough to pass the version check; the start-up test shows 2.10 passing and 2.00 being
  // refused.
  Version version{3, 30};
  bool floating_point = true;
  bool room = true;
  Memory memory = Memory::taken;
  bool tone_storage = true;
  bool text_storage = true;
  bool stack = true;
  // Empty until set_up_floating_point is called, which keeps "not called" apart from "called with
  // false".
  std::optional<bool> emulated;
};

// Passes everything on to the fake and records the calls that the shutdown sequence makes:
// the tone player stopped, keys discarded and taken, the keyboard handling installed and
// given back, the terminal given back.
class Recorder final : public platform::Keyboard,
                       public platform::Terminal,
                       public platform::Speaker {
 public:
  // Holds the fake by reference, so the fake must be declared first and outlive the recorder.
  explicit Recorder(FakePlatform& fake) : fake_(fake) {}

  // Puts this object in three of the eight places, where each place's type picks the matching base
  // class, and leaves the other five to the fake. The members are given by position, so a change
  // in their order in Platform has to be followed here. The result refers to this recorder, which
  // must outlive it.
  platform::Platform services() {
    const platform::Platform inner = fake_.services();
    return platform::Platform{inner.display,     *this, inner.waker,     inner.streams,
                              inner.environment, *this, inner.processes, *this};
  }

  // A null hook means that the handling is given back, so this one method yields both log entries.
  void set_hook(pc::KeyHook* hook) override {
    log.push_back(hook != nullptr ? "install keyboard handling" : "give back keyboard handling");
    fake_.set_hook(hook);
  }
  void pump() override { fake_.pump(); }
  std::optional<pc::PcKey> peek_key() override { return fake_.peek_key(); }
  // Logs only when a key really came. A wait that ends without a key therefore shows "discard
  // keys" with no "take key" after it, as when the terminal hangs up.
  std::optional<pc::PcKey> take_key() override {
    auto key = fake_.take_key();
    if (key) log.push_back("take key");
    return key;
  }
  void discard_keys() override {
    log.push_back("discard keys");
    fake_.discard_keys();
  }
  void wait() override { fake_.wait(); }
  int termination_signal() const override { return fake_.termination_signal(); }

  // Calls the fake first, because the fake adds its own description of the call, with the cursor's
  // place and shape, and that entry is then copied to the log. Logging first would copy an older
  // entry, or read the back of an empty vector.
  void give_back(bool for_child) override {
    fake_.give_back(for_child);
    log.push_back(fake_.calls.back());
    // The process ends here; what the objects do as they go is no part of the sequence.
    ended_ = !for_child;
  }
  std::optional<platform::CursorReport> take_back() override { return fake_.take_back(); }

  void start(platform::StepHandler& handler) override { fake_.speaker.start(handler); }
  // After the end the call still reaches the fake and just goes unlogged, so a stop made while
  // objects are destroyed does not add a second "stop tones" to the expected list.
  void stop() override {
    if (!ended_) log.push_back("stop tones");
    fake_.speaker.stop();
  }
  void close() override { fake_.speaker.close(); }

  std::vector<std::string> log;

 private:
  FakePlatform& fake_;
  // Set by the give_back that ends the program, not by one made for a child process, after which
  // the recording goes on.
  bool ended_ = false;
};

using Flow = std::function<void(Console&)>;

// Checks, then waits, until an ending comes.
void check_and_wait(Console& console) {
  for (;;) {
    console.check_interrupt_keys();
    console.keys.wait();
  }
}

TEST(Shutdown, EveryWayOfEndingGivesBackInItsOrder) {
  // One way of ending: arrange sets up both fakes before the run, flow is the program's body,
  // calls is the complete log in order, and exit_code is what run_program returns.
  struct Case {
    std::string name;
    std::function<void(FakePlatform&, FakeStartUp&)> arrange;
    Flow flow;
    std::vector<std::string> calls;
    int exit_code;
  };
  // The start of the entry that the fake writes for the final give_back; the cases add the row,
  // the column, and the cursor's visibility and shape.
  const std::string given_back = "give_back(end) at ";
  // The return-to-system wait shows in the lists as "discard keys" followed by "take key". It is
  // absent when standard input or output is redirected. The rows follow from the text written: for
  // Break on the console, "*Break*" on row 1, the wait's text on row 2, then a line end to 3,1. An
  // illegal function call takes a line end, a report that wraps over rows 2 and 3, and a line end
  // to 4,1; the wait's own line end, text and line end then lead to 6,1.
  const Case cases[] = {
      {"end_program",
       [](FakePlatform&, FakeStartUp&) {},
       [](Console& console) {
         console.check_interrupt_keys();
         end_program();
       },
       {"install keyboard handling", "stop tones", "give back keyboard handling",
        given_back + "1,1 shown underline"},
       0},
      {"end of redirected input",
       [](FakePlatform& fake, FakeStartUp&) {
         fake.stdin_console = false;
         // The single byte satisfies one poll, so the end of the input is met by a later turn of
         // the loop and not by the first read.
         fake.stdin_bytes = "x";
       },
       [](Console& console) {
         for (;;) {
           console.check_interrupt_keys();
           console.keys.poll_key();
         }
       },
       {"install keyboard handling", "stop tones", "give back keyboard handling",
        given_back + "1,1 shown underline"},
       0},
      {"Break on the console",
       [](FakePlatform& fake, FakeStartUp&) {
         fake.then_keys({break_key()});
         // A separate step after the Break key, so that it is still there once the wait has
         // discarded the earlier keys, and can end the wait.
         fake.then_type("k");
       },
       check_and_wait,
       {"install keyboard handling", "discard keys", "stop tones", "discard keys", "take key",
        "give back keyboard handling", given_back + "3,1 shown underline"},
       0},
      {"Break with standard output redirected",
       [](FakePlatform& fake, FakeStartUp&) {
         fake.stdout_console = false;
         fake.then_keys({break_key()});
       },
       check_and_wait,
       {"install keyboard handling", "discard keys", "stop tones", "give back keyboard handling",
        given_back + "1,1 shown underline"},
       0},
      {"Break, and the terminal hangs up in the wait",
       [](FakePlatform& fake, FakeStartUp&) { fake.then_keys({break_key()}); },
       check_and_wait,
       {"install keyboard handling", "discard keys", "stop tones", "discard keys",
        "give back keyboard handling", given_back + "2,32 shown underline"},  // no line end
       128 + SIGHUP},  // what ended the process last
      {"a raised error with tones sounding",
       [](FakePlatform& fake, FakeStartUp&) { fake.then_type("k"); },
       [](Console& console) {
         console.check_interrupt_keys();
         // The callback lets interruption keys be noticed while the tone call runs. The error is
         // raised after the call, and the log must show the tones stopped before the wait begins.
         console.tones.sound_tone(200, 3.0f, [&] { console.check_interrupt_keys(); });
         raise_error(error::kIllegalFunctionCall);
       },
       {"install keyboard handling", "stop tones", "discard keys", "take key",
        "give back keyboard handling", given_back + "6,1 shown underline"},
       0},
      {"a raised error with standard input redirected",
       [](FakePlatform& fake, FakeStartUp&) { fake.stdin_console = false; },
       [](Console& console) {
         console.check_interrupt_keys();
         raise_error(error::kIllegalFunctionCall);
       },
       {"install keyboard handling", "stop tones", "give back keyboard handling",
        given_back + "4,1 shown underline"},
       0},
      {"SIGTERM",
       [](FakePlatform& fake, FakeStartUp&) {
         // Set before the run, so the first check finds it. The exit code is 128 plus the signal
         // number, which is 143 for SIGTERM.
         fake.termination = SIGTERM;
         fake.then_type("k");  // never read: no wait
       },
       check_and_wait,
       {"install keyboard handling", "stop tones", "give back keyboard handling",
        given_back + "1,1 shown underline"},
       128 + SIGTERM},
      {"a start-up failure of the 9800 family",
       [](FakePlatform& fake, FakeStartUp& machine) {
         // Start-up fails before the keyboard handling is installed, so the list has neither its
         // installation nor its return. There is no wait either, and the typed key stays unread.
         machine.room = false;
         fake.then_type("k");
       },
       check_and_wait,
       {"stop tones", given_back + "3,1 hidden underline"},
       0},
      {"the floating point not loaded",
       [](FakePlatform& fake, FakeStartUp& machine) {
         // The report has two lines after its opening line end, so the cursor ends on row 4, one
         // lower than for the single-line report of the case before.
         machine.floating_point = false;
         fake.then_type("k");
       },
       check_and_wait,
       {"stop tones", given_back + "4,1 hidden underline"},
       255},
      {"no tone storage at start-up",
       [](FakePlatform& fake, FakeStartUp& machine) {
         // Unlike the two failures above, this one gives a report with a location and waits for a
         // key. The report has 76 characters and fits on row 2; the wait's text then stands on row
         // 4, and its line end leads to 5,1.
         machine.tone_storage = false;
         fake.then_type("k");
       },
       check_and_wait,
       {"stop tones", "discard keys", "take key", given_back + "5,1 shown underline"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New fakes for every case, since the script, the screen and the log carry state from one run
    // to the next.
    FakePlatform fake;
    FakeStartUp machine;
    c.arrange(fake, machine);
    Recorder recorder(fake);
    platform::Platform services = recorder.services();
    EXPECT_EQ(lifecycle::run_program(services, c.flow, machine), c.exit_code);
    // Compares the whole log, so an extra, missing or misplaced call fails the case.
    EXPECT_EQ(recorder.log, c.calls);
  }
}

// A terminating signal ends a read of redirected input that is waiting for more: that is
// then no end of the input, and the program ends at once, with no report.
TEST(Termination, ASignalDuringAReadOfRedirectedInputEndsAtOnce) {
  struct Case {
    std::string name;
    Flow flow;
  };
  const Case cases[] = {
      {"the key poll", [](Console& console) { console.keys.poll_key(); }},
      {"the number entry", [](Console& console) { entry::read_number(console, "? "); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    // With no console there is no key script to read from: both flows read the redirected input
    // directly, and neither calls check_interrupt_keys itself.
    fake.stdin_console = false;
    // Sends whatever the program writes to stdout_bytes, where the search below would find an
    // end-of-input report.
    fake.stdout_console = false;
    fake.termination = SIGTERM;  // came while the read waited; it gave no byte
    platform::Platform services = fake.services();
    EXPECT_EQ(lifecycle::run_program(services, c.flow), 128 + SIGTERM);
    EXPECT_EQ(fake.stdout_bytes.find("Input past end of file"), std::string::npos)
        << fake.stdout_bytes;
  }
}

// Runs the menu itself on the fake.
int run_menu(FakePlatform& fake) {
  platform::Platform services = fake.services();
  return lifecycle::run_program(services, app::run_flow);
}

// Drops blanks at the end only. For a text of nothing but blanks, find_last_not_of gives npos, and
// npos + 1 wraps to 0, so the whole text is erased.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(BreakEnding, AtTheIntroBreakStandsOnRow24AndTheWholeScreenScrolls) {
  FakePlatform fake;
  fake.then_keys({break_key()});
  fake.then_type("k");
  EXPECT_EQ(run_menu(fake), 0);
  // "*Break*" at row 24, a line end to row 25, the text, a line end that scrolls everything.
  EXPECT_EQ(fake.trimmed_row(23), "*Break*");
  EXPECT_EQ(fake.trimmed_row(24), kHitAnyKey);
  EXPECT_EQ(fake.trimmed_row(25), "");
  // The one scroll moved the screen up by a row, so the first intro line is now on row 2; this
  // shows that the rows far above the cursor moved too.
  EXPECT_EQ(trimmed(fake.row(2)), trimmed(std::string(app::kIntroLines[0])));
  // The "k" ended the wait, so the flag stays false. The test in which nothing ends the wait
  // expects it to be true.
  EXPECT_TRUE(fake.script_used_up == false);
}

// The entry stands on row 24, so the ending scrolls it to row 23 with the wait's text below it.
// Break writes over what follows the cursor: three steps left from the end of "12345" put it after
// "12", and "*Break*" covers "345". Ctrl+C keeps all five digits and writes after them.
TEST(BreakEnding, InTheNumberEntryItStandsAtTheCursorOrAfterTheTextForCtrlC) {
  struct Case {
    std::string name;
    std::vector<KeyEvent> keys;
    std::string row;
  };
  const KeyEvent left = test::extended(kScanLeft);
  const std::string prompt(app::kPrompt);
  // clang-format off
  const Case cases[] = {
      {"Break with the cursor at the end", {}, prompt + "12345*Break*"},
      {"Break with the cursor inside", {left, left, left}, prompt + "12*Break*"},
      {"Ctrl+C with the cursor inside", {left, left, left, test::press(control_of('C'), kScanC)},
       prompt + "12345*Break*"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    // Leaves the intro, so that the keys that follow go to the number entry.
    fake.then_type("k");
    std::vector<KeyEvent> keys = test::typed("12345");
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    fake.then_keys(keys);
    // Character 3 is Ctrl+C, which ends the program itself; the other cases need a Break key
    // added. The test for an empty list comes first because back() needs an element, and a last
    // key in a case must have a buffered code for the comparison to be valid.
    if (c.keys.empty() || c.keys.back().buffered->character != 3) fake.then_keys({break_key()});
    // Ends the return-to-system wait, not the number entry.
    fake.then_type("k");
    EXPECT_EQ(run_menu(fake), 0);
    EXPECT_EQ(fake.trimmed_row(23), c.row);
    EXPECT_EQ(fake.trimmed_row(24), kHitAnyKey);
  }
}

TEST(BreakEnding, WithOutputRedirectedItGoesToTheFileWithoutTheWait) {
  FakePlatform fake;
  fake.stdout_console = false;
  fake.then_keys({break_key()});
  EXPECT_EQ(run_menu(fake), 0);
  // Stops the test when the output is shorter than "*Break*", since size() - 7 would then wrap
  // around and substr would throw. The comparison that follows also shows that no line end is
  // written after the text.
  ASSERT_GE(fake.stdout_bytes.size(), 7u);
  EXPECT_EQ(fake.stdout_bytes.substr(fake.stdout_bytes.size() - 7), "*Break*");
  EXPECT_EQ(fake.stdout_bytes.find(kHitAnyKey), std::string::npos);
  EXPECT_FALSE(fake.script_used_up);
}

TEST(ReturnToSystemWait, KeysTypedBeforeItAndInterruptionKeysDoNotEndIt) {
  // Ctrl with Num Lock, the Pause combination; it is built by hand and given no buffered code.
  KeyEvent pause_key;
  pause_key.id = KeyId::num_lock;
  pause_key.ctrl = true;
  FakePlatform fake;
  // Type-ahead that came with the Break key, then Break and Pause keys in the wait, then a
  // key release: none of them reaches the keyboard buffer.
  std::vector<KeyEvent> with_type_ahead = {break_key()};
  for (const KeyEvent& key : test::typed("abc")) with_type_ahead.push_back(key);
  // Break and the letters go in as one step, so the letters are already there when the wait starts
  // and are discarded by it. The next step arrives during the wait itself.
  fake.then_keys(with_type_ahead);
  KeyEvent release = test::press('q');
  release.release = true;
  fake.then_keys({break_key(), pause_key, release});
  platform::Platform services = fake.services();
  // The wait went on until the terminal hung up, which ends the program as a SIGHUP does.
  EXPECT_EQ(lifecycle::run_program(services, check_and_wait), 128 + SIGHUP);
  // The script ran out while the program was still waiting, which shows that none of the keys
  // given had ended the wait.
  EXPECT_TRUE(fake.script_used_up);
  EXPECT_EQ(fake.trimmed_row(2), kHitAnyKey);
}

TEST(Reports, ARaisedErrorOnTheBottomRowScrollsTheWholeScreenAsATeletype) {
  FakePlatform fake;
  fake.stdin_console = false;  // no wait: the report alone
  platform::Platform services = fake.services();
  EXPECT_EQ(lifecycle::run_program(services,
                                   [](Console& console) {
                                     console.screen.write_line("top");
                                     // Puts the cursor on the bottom row, where a line end or a
                                     // wrap can only be followed by a scroll.
                                     console.screen.place_cursor(25, 1);
                                     // Written by character so that no line end follows and the
                                     // cursor stays on row 25; the cast keeps a char above 127
                                     // from turning negative where char is signed.
                                     for (char c : std::string_view("last")) {
                                       console.screen.write_char(static_cast<std::uint8_t>(c));
                                     }
                                     raise_error(error::kIllegalFunctionCall);
                                   }),
            0);
  // A line end, 84 characters (a wrap after 80), a line end: three scrolls of all 25 rows.
  const std::string line = fake.trimmed_row(23) + fake.trimmed_row(24);
  // "last" started on row 25 and went up one row for each of the three scrolls.
  EXPECT_EQ(fake.trimmed_row(22), "last");
  EXPECT_EQ(fake.row(23).size(), 80u);
  EXPECT_TRUE(line.starts_with(
      "Illegal function call in line No line number in module GAMEDAYS at address "))
      << line;
  // The text up to the address has 75 characters and the address 9. The address itself is not
  // compared, only its length.
  EXPECT_EQ(line.size(), 84u);
  EXPECT_EQ(fake.trimmed_row(25), "");
  // "top" was on row 1 and has scrolled off, so blank rows here show that the scrolls took in the
  // whole screen and not just the lower part.
  for (int row = 1; row <= 21; ++row) EXPECT_EQ(fake.trimmed_row(row), "") << row;
}

TEST(Reports, APrinterFailureEndsWithTheErrorOfItsKind) {
  struct Case {
    platform::DeviceFailure failure;
    std::string_view text;
  };
  using platform::DeviceFailure;
  const Case cases[] = {{DeviceFailure::out_of_paper, "Out of paper"},
                        {DeviceFailure::refused, "Permission denied"},
                        {DeviceFailure::write_fault, "Device fault"},
                        {DeviceFailure::no_such_unit, "Device unavailable"},
                        {DeviceFailure::other, "Device I/O error"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakePlatform fake;
    fake.stdin_console = false;  // no wait
    fake.printer_failure = c.failure;
    platform::Platform services = fake.services();
    EXPECT_EQ(lifecycle::run_program(services,
                                     [](Console& console) {
                                       // With the echo on, the next write also goes to the
                                       // printer, and that is where the arranged failure is met.
                                       console.screen.toggle_print_echo();
                                       console.screen.write_line("x");
                                     }),
              0);
    // The printer fails before the 'x' is shown; the report's line end leaves row 1.
    EXPECT_EQ(fake.trimmed_row(1), "");
    EXPECT_TRUE(fake.row(2).starts_with(std::string(c.text) + " in line No line number in "))
        << fake.row(2);
  }
}

TEST(Reports, MemoryRunningOutAnywhereIsOutOfMemory) {
  FakePlatform fake;
  fake.stdout_console = false;
  platform::Platform services = fake.services();
  // The exception comes from the program's body and has to be caught inside run_program, which
  // still returns 0.
  EXPECT_EQ(lifecycle::run_program(services, [](Console&) { throw std::bad_alloc(); }), 0);
  EXPECT_TRUE(fake.stdout_bytes.starts_with("\r\nOut of memory in line No line number in "))
      << fake.stdout_bytes;
}

// A thread the system refuses (the process limit, a small address space) and any exception
// no step expected end in a report, with the terminal given back.
TEST(Reports, AnyExceptionEndsInTheReportThatFitsAndGivesTheTerminalBack) {
  struct Case {
    std::string name;
    std::function<void()> fail;
    std::string_view text;
  };
  // Builds a function that throws the given system error when called. The code is captured by
  // value because the function is used after this call has returned.
  auto system_error = [](std::errc code) {
    return [code] { throw std::system_error(std::make_error_code(code)); };
  };
  // A shortage of threads, memory or descriptors is reported as "Out of memory"; other exceptions,
  // even a thrown int, become "Internal error".
  const Case cases[] = {
      {"no thread", system_error(std::errc::resource_unavailable_try_again), "Out of memory"},
      {"no memory for a thread", system_error(std::errc::not_enough_memory), "Out of memory"},
      {"no descriptor", system_error(std::errc::too_many_files_open), "Out of memory"},
      {"another system error", system_error(std::errc::invalid_argument), "Internal error"},
      {"a library's error", [] { throw std::out_of_range("at"); }, "Internal error"},
      {"not even an exception", [] { throw 42; }, "Internal error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.stdout_console = false;
    platform::Platform services = fake.services();
    EXPECT_EQ(lifecycle::run_program(services, [&](Console&) { c.fail(); }), 0);
    EXPECT_TRUE(
        fake.stdout_bytes.starts_with("\r\n" + std::string(c.text) + " in line No line number in "))
        << fake.stdout_bytes;
    // Guards the back() below, which needs at least one call. Being the last entry, give_back(end)
    // must also have no later recorded call after it.
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_TRUE(fake.calls.back().starts_with("give_back(end)")) << fake.calls.back();
  }
}

TEST(No87, ItsTextIsWrittenWithALineEndAndNothingForAnEmptyOrBlankValue) {
  struct Case {
    std::vector<std::string> environment;
    std::string written;
  };
  // Blanks before the text are skipped, but those inside and after it are kept. The name must
  // match exactly, in capitals and directly before the sign, and the first of two entries counts.
  // Control bytes reach redirected output unchanged.
  const Case cases[] = {
      {{"NO87=Coprocessor ignored"}, "Coprocessor ignored\r\n"},
      {{"NO87=   two  blanks skipped "}, "two  blanks skipped \r\n"},
      {{"NO87="}, ""},
      {{"NO87=    "}, ""},
      {{"XNO87=longer name"}, ""},
      {{"no87=lower case"}, ""},
      {{"NO87 =blank before the sign"}, ""},
      {{"PATH=/bin", "NO87=first", "NO87=second"}, "first\r\n"},
      {{"NO87=\x1b[2J\x07\r"}, "\x1b[2J\x07\r\r\n"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "no entries" : c.environment.back());
    FakePlatform fake;
    fake.stdout_console = false;
    fake.environment = c.environment;
    FakeStartUp machine;
    platform::Platform services = fake.services();
    EXPECT_EQ(lifecycle::run_program(
                  services, [](Console&) {}, machine),
              0);
    EXPECT_EQ(fake.stdout_bytes, c.written);
    EXPECT_EQ(machine.emulated, c.written.empty() ? machine.emulated : std::optional(true));
  }
}

TEST(No87, OnTheConsoleItsTextStandsOnTheScreenAsAGlyphForEveryByte) {
  FakePlatform fake;
  fake.environment = {"NO87=\x1b[31mred"};
  platform::Platform services = fake.services();
  EXPECT_EQ(lifecycle::run_program(services, [](Console&) {}), 0);
  // The escape byte takes a cell like the letters, so the sequence is neither obeyed nor dropped.
  // On the console the text goes to the display, and stdout_bytes stays empty.
  EXPECT_EQ(fake.trimmed_row(1), "\x1b[31mred");
  EXPECT_TRUE(fake.stdout_bytes.empty());
}

TEST(StartUp, EachFailureHasItsReportWaitAndExitCode) {
  // One start-up result, run twice below. For a located report, report holds the text up to the
  // address, and the check adds the length of the rest.
  struct Case {
    std::string name;
    std::function<void(FakeStartUp&)> fail;
    std::string report;  // after the NO87 text; for the reports with a location, its start
    bool located;
    bool waits;
    int exit_code;
  };
  // What follows the error's name in a located report, up to the address.
  const std::string located = " in line No line number in module GAMEDAYS at address ";
  // clang-format off
  const Case cases[] = {
      {"nothing fails", [](FakeStartUp&) {}, "", false, false, 0},
      {"version 1", [](FakeStartUp& m) { m.version = {1, 99}; }, "", false, false, 0},
      {"version 2.00", [](FakeStartUp& m) { m.version = {2, 0}; },
       "\r\nRequires DOS 2.10 or later\r\n", false, false, 0},
      {"version 2.10", [](FakeStartUp& m) { m.version = {2, 10}; }, "", false, false, 0},
      {"floating point", [](FakeStartUp& m) { m.floating_point = false; },
       "\r\nrun-time error R6002\r\n- floating point not loaded\r\n", false, false, 255},
      {"no room above the stack", [](FakeStartUp& m) { m.room = false; },
       "\r\nOut of memory\r\n", false, false, 0},
      {"memory records damaged",
       [](FakeStartUp& m) { m.memory = StartUpServices::Memory::records_damaged; },
       "\r\nDOS memory-arena error\r\n", false, false, 0},
      {"memory block invalid",
       [](FakeStartUp& m) { m.memory = StartUpServices::Memory::block_invalid; },
       "\r\nFar heap corrupt\r\n", false, false, 0},
      {"no tone storage", [](FakeStartUp& m) { m.tone_storage = false; },
       "\r\nOut of memory" + located, true, true, 0},
      {"no text storage", [](FakeStartUp& m) { m.text_storage = false; },
       "\r\nOut of memory" + located, true, true, 0},
      {"stack too small", [](FakeStartUp& m) { m.stack = false; },
       "\r\nOut of stack space" + located, true, true, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool version_1 = c.name == "version 1";
    // For version 1 nothing at all is written, not even the NO87 text; for the other cases that
    // text comes before the failure's report.
    const std::string no87 = version_1 ? "" : "fp\r\n";
    {
      FakePlatform fake;
      // Redirected output gives the exact bytes but leaves out the wait, which is why the wait is
      // checked in a second run on the console.
      fake.stdout_console = false;
      fake.environment = {"NO87=fp"};
      FakeStartUp machine;
      c.fail(machine);
      platform::Platform services = fake.services();
      EXPECT_EQ(lifecycle::run_program(
                    services, [](Console&) {}, machine),
                c.exit_code);
      if (c.located) {
        EXPECT_TRUE(fake.stdout_bytes.starts_with(no87 + c.report)) << fake.stdout_bytes;
        // Adds the 9 characters of the address and the 2 of the line end. For no tone storage that
        // is 4 + 69 + 9 + 2 = 84 bytes.
        EXPECT_EQ(fake.stdout_bytes.size(), no87.size() + c.report.size() + 9 + 2);
      } else {
        EXPECT_EQ(fake.stdout_bytes, no87 + c.report);
      }
    }
    {
      FakePlatform fake;
      // Lets the cases that wait come to an end; in the others the key is simply not read.
      fake.then_type("k");
      FakeStartUp machine;
      c.fail(machine);
      platform::Platform services = fake.services();
      EXPECT_EQ(lifecycle::run_program(
                    services, [](Console&) {}, machine),
                c.exit_code);
      bool wait_shown = false;
      // Searches every row, because the row of the wait's text depends on the length of the report
      // above it.
      for (int row = 1; row <= 25; ++row) wait_shown |= fake.trimmed_row(row) == kHitAnyKey;
      EXPECT_EQ(wait_shown, c.waits);
    }
  }
}

}  // namespace
}  // namespace gd
