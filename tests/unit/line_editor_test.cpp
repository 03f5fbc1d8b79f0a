// The line editor on the fake platform: key scripts against the returned text, the cursor and
// what the rows show. Every session starts as the number entry does: the prompt written on
// row 24, so the anchor is row 24, column 67, and rows 1 to 23 hold markers that show how
// far the text window has scrolled.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "console/entry/entry.h"
#include "tests/support/fake_platform.h"

namespace gd {
namespace {

using pc::KeyEvent;
using test::extended;
using test::FakePlatform;
using test::press;

// The prompt is 66 characters long with its two closing blanks. That leaves columns 67 to 80, 14
// cells, for the text on row 24 before it runs on into the next row.
constexpr std::string_view kPrompt =
    "          Select the team number or 27 to EXIT and press [ENTER]  ";
constexpr int kAnchor = 67;
// Row 24 holds the prompt, so the markers stop one row above it.
constexpr int kMarkedRows = 23;

const KeyEvent kEnter = press(pc::kCarriageReturn, pc::kScanEnter);
const KeyEvent kBackspace = press(pc::kBackspace, pc::kScanBackspace);
const KeyEvent kTab = press(pc::kTab, pc::kScanTab);
const KeyEvent kEsc = press(pc::kEscape, pc::kScanEscape);
const KeyEvent kHome = extended(pc::kScanHome);
const KeyEvent kUp = extended(pc::kScanUp);
const KeyEvent kLeft = extended(pc::kScanLeft);
const KeyEvent kRight = extended(pc::kScanRight);
const KeyEvent kEnd = extended(pc::kScanEnd);
const KeyEvent kIns = extended(pc::kScanInsert);
const KeyEvent kDel = extended(pc::kScanDelete);
const KeyEvent kCtrlLeft = extended(pc::kScanCtrlLeft);
const KeyEvent kCtrlRight = extended(pc::kScanCtrlRight);
const KeyEvent kCtrlEnd = extended(pc::kScanCtrlEnd);
const KeyEvent kAltX = extended(pc::kScanX);
const KeyEvent kF1 = extended(pc::kScanF1);
const KeyEvent kGreyHome{.buffered = pc::PcKey{pc::kGreyKeyMark, pc::kScanHome}};

// One piece of a script: a text typed one key per wait, or one key on its own.
struct Typing {
  // The constructors are not explicit, so a script can mix texts and keys in one list, as in
  // {"12", kHome, "9"}.
  Typing(const char* text) : keys(test::typed(text)) {}
  Typing(const std::string& text) : keys(test::typed(text)) {}
  Typing(KeyEvent key) : keys{key} {}
  std::vector<KeyEvent> keys;
};

void play(FakePlatform& fake, const std::vector<Typing>& script) {
  for (const Typing& typing : script) {
    // One call for each key makes each arrive in a wait of its own, so the editor handles it
    // before it sees the next. Keys passed together, or through type_ahead, are waiting at the
    // same time and can be applied as a group.
    for (const KeyEvent& key : typing.keys) fake.then_keys({key});
  }
}

// "0123456789" over and over, so that every cell of a long text can be checked.
std::string cycle(std::size_t length) {
  std::string text;
  // The digit in a place is its index modulo 10, so cycle(12) is "012345678901", and a text that
  // lost or gained a character shows wrong digits from there on.
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('0' + i % 10));
  return text;
}

std::string padded(std::string_view text) {
  std::string row(text);
  // Fills a short text up to the 80 cells of a row, so a comparison also proves that nothing is
  // left over to the right of the text.
  row.resize(80, ' ');
  return row;
}

std::string marker(int row) { return "marker " + std::to_string(row); }

// A console with the prompt on row 24, over a configured fake.
class Session {
 public:
  // The console is built on services_, so that member must stay declared before it: members are
  // initialised in the order of their declaration. The fake is held by reference and must outlive
  // the session.
  explicit Session(FakePlatform& fake)
      : fake_(fake), services_(fake.services()), console_(services_) {
    console_.screen.start();
    console_.keys.start();
    // The markers go straight into the video memory. They move no cursor and add nothing to
    // standard output, which matters to the tests that compare the redirected bytes.
    for (int row = 1; row <= kMarkedRows; ++row) {
      int column = 1;
      for (char c : marker(row))
        fake_.video().put(row, column++, {static_cast<std::uint8_t>(c), 7});
    }
    // The prompt, unlike the markers, is written through the console, so with output redirected it
    // goes to standard output and row 24 stays blank.
    console_.screen.place_cursor(24, 1);
    for (char c : kPrompt) console_.screen.write_char(static_cast<std::uint8_t>(c));
  }

  std::string edit() { return entry::edit_line(console_); }

  // Edits until the program ends; the ending that ended it.
  Ending edit_to_ending() {
    // An ending arrives as an exception of type Ending. Any other exception passes through and
    // fails the test by itself.
    try {
      const std::string text = edit();
      ADD_FAILURE() << "returned '" << text << "' instead of ending";
    } catch (const Ending& ending) {
      return ending;
    }
    // Reached after a failure has been recorded. The default value lets the caller go on to its
    // remaining checks.
    return {};
  }

  console::Console& console() { return console_; }
  int row() const { return console_.screen.row(); }
  int column() const { return console_.screen.column(); }

 private:
  FakePlatform& fake_;
  platform::Platform services_;
  console::Console console_;
};

// How many rows the text window has scrolled, read from the markers.
int scrolled_rows(const FakePlatform& fake) {
  // After a shift of n rows, row 1 shows the marker that began on row 1 + n. Once the markers have
  // left row 1, the answer is -1, which no case expects.
  for (int shift = 0; shift < kMarkedRows; ++shift) {
    if (fake.trimmed_row(1) == marker(1 + shift)) return shift;
  }
  return -1;
}

TEST(LineEditor, KeyScripts) {
  struct Row {
    int row;
    std::string text;  // the whole row, padded with blanks
  };
  struct Case {
    const char* name;
    // Each key of the script comes in a wait of its own, so groups play no part in this test.
    std::vector<Typing> script;  // Enter follows
    std::string text;
    int row;
    // The position after Enter, which does not move the cursor to the end of the text: "123" and
    // two Lefts give kAnchor + 1, while the whole "123" is returned.
    int column;
    // Counts the refused keys. Up and Alt+X beep, but F1 and Ctrl+J are passed over in silence.
    int bells;
    int scrolled;
    // The rows worth checking, by their number after any scrolling. An empty list leaves the
    // screen to the cursor and scroll checks.
    std::vector<Row> rows;
  };
  // One more than the 255 characters a line can hold, so the last is refused with a beep. The text
  // fills 14 cells beside the prompt, three rows of 80 and one cell more: 14 + 240 + 1 = 255.
  // These five rows end on row 24, so the prompt has risen to row 20, the window has scrolled 4
  // times and the cursor is in column 2.
  const std::string typed256 = cycle(256);
  // Tab stops count from the start of the text, not from the edge of the screen: after "123" a Tab
  // leads to place 8, and after 8 characters to 16, which is 14 cells on the first row and 2 on
  // the next, hence column 3.
  const std::string p(kPrompt);
  // clang-format off
  const std::vector<Case> cases = {
      {"256 one at a time", {typed256}, cycle(255), 24, 2, 1, 4,
       {{20, p + cycle(14)},
        {21, typed256.substr(14, 80)},
        {23, typed256.substr(174, 80)},
        {24, typed256.substr(254, 1)}}},
      {"14 characters scroll once", {"12345678901234"}, "12345678901234", 24, 1, 0, 1,
       {{23, p + "12345678901234"}, {24, ""}}},
      {"13 characters do not", {"1234567890123"}, "1234567890123", 24, 80, 0, 0,
       {{24, p + "1234567890123"}}},
      {"Backspace at 0 of 12", {"12", kHome, kBackspace}, "2", 24, kAnchor, 0, 0, {{24, p + "2"}}},
      {"Backspace on empty text", {kBackspace}, "", 24, kAnchor, 0, 0, {{24, p}}},
      {"Backspace in the middle", {"123", kLeft, kBackspace}, "13", 24, kAnchor + 1, 0, 0,
       {{24, p + "13"}}},
      {"Del under the cursor and at the end", {"123", kHome, kDel, kEnd, kDel}, "23", 24,
       kAnchor + 2, 0, 0, {{24, p + "23"}}},
      {"Right at the end appends a blank", {"12", kRight}, "12 ", 24, kAnchor + 3, 0, 0, {}},
      {"Right inside moves", {"12", kHome, kRight, "9"}, "19", 24, kAnchor + 2, 0, 0, {}},
      {"Tab at 3", {"123", kTab}, "123     ", 24, kAnchor + 8, 0, 0, {}},
      {"Tab at 8", {"12345678", kTab}, "12345678        ", 24, 3, 0, 1,
       {{23, p + "12345678"}, {24, ""}}},
      {"Tab keeps insert mode", {"1234", kHome, kIns, kTab, "x"}, "        x1234", 24, kAnchor + 9,
       0, 0, {}},
      {"Tab overwrites", {"1234567890", kHome, kTab}, "        90", 24, kAnchor + 8, 0, 0, {}},
      {"Esc erases", {"123", kEsc}, "", 24, kAnchor, 0, 0, {{24, p}}},
      {"Ctrl+U erases", {"123", "\x15"}, "", 24, kAnchor, 0, 0, {{24, p}}},
      {"Home then overwrite", {"12", kHome, "9"}, "92", 24, kAnchor + 1, 0, 0, {{24, p + "92"}}},
      {"Home, Ins, then insert", {"12", kHome, kIns, "9"}, "912", 24, kAnchor + 1, 0, 0,
       {{24, p + "912"}}},
      {"Ctrl+K and Ctrl+R do the same", {"12", "\x0b\x12" "9"}, "912", 24, kAnchor + 1, 0, 0, {}},
      {"grey Home acts as Home", {"12", kGreyHome, "9"}, "92", 24, kAnchor + 1, 0, 0, {}},
      {"Ins then Left is overwrite again", {"12", kIns, kLeft, "9"}, "19", 24, kAnchor + 2, 0, 0,
       {}},
      {"Ins twice is overwrite", {"12", kHome, kIns, kIns, "9"}, "92", 24, kAnchor + 1, 0, 0, {}},
      {"code 29 moves left, code 28 right", {"123", "\x1d\x1d\x1c" "9"}, "129", 24, kAnchor + 3, 0,
       0, {}},
      {"Ctrl+Left to the word start", {"ab  cd", kCtrlLeft, kCtrlLeft, "X"}, "Xb  cd", 24,
       kAnchor + 1, 0, 0, {}},
      {"Ctrl+B and Ctrl+F", {"ab, cd", "\x02\x02\x06" "X"}, "ab, Xd", 24, kAnchor + 5, 0, 0, {}},
      {"Ctrl+Right, Ctrl+End erase the rest", {"ab cd ef", kHome, kCtrlRight, kCtrlEnd}, "ab ", 24,
       kAnchor + 3, 0, 0, {{24, p + "ab "}}},
      {"Ctrl+J switches insert off", {"abc", kHome, kIns, "\nX"}, "Xbc", 24, kAnchor + 1, 0, 0, {}},
      {"Esc switches insert off", {"abc", kIns, kEsc, "12", kHome, "9"}, "92", 24, kAnchor + 1, 0,
       0, {}},
      {"Up beeps", {"1", kUp, "2"}, "12", 24, kAnchor + 2, 1, 0, {}},
      {"Alt+X beeps", {"1", kAltX}, "1", 24, kAnchor + 1, 1, 0, {}},
      {"Ctrl+G, Ctrl+L, 30 and 31 beep", {"\x07\x0c\x1e\x1f"}, "", 24, kAnchor, 4, 0, {{24, p}}},
      {"F1 does nothing", {"1", kF1, "2"}, "12", 24, kAnchor + 2, 0, 0, {}},
      {"Ctrl+J does nothing", {"1\n2"}, "12", 24, kAnchor + 2, 0, 0, {}},
      {"253 at the keyboard is lost", {"1\xfd" "2"}, "12", 24, kAnchor + 2, 0, 0, {}},
      {"Ctrl+A is text shown by its glyph", {"\x01"}, "\x01", 24, kAnchor + 1, 0, 0,
       {{24, p + "\x01"}}},
      {"127 and the text controls are text", {"\x7f\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
       "\x7f\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 24, kAnchor + 11, 0, 0,
       {{24, p + "\x7f\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"}}},
      {"Enter in the middle returns the whole text", {"123", kLeft, kLeft}, "123", 24, kAnchor + 1,
       0, 0, {{24, p + "123"}}},
      {"20 characters, Home", {cycle(20), kHome}, cycle(20), 23, kAnchor, 0, 1,
       {{23, p + cycle(14)}, {24, cycle(20).substr(14)}}},
      {"shorter text does not scroll back", {cycle(15), kBackspace, kBackspace}, cycle(13), 23, 80,
       0, 1, {{23, p + cycle(13)}, {24, ""}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    Session session(fake);
    std::vector<Typing> script = c.script;
    // Without the closing Enter the editor would wait past the end of the script, and the hang-up
    // would end it instead of a returned text.
    script.emplace_back(kEnter);
    play(fake, script);
    EXPECT_EQ(session.edit(), c.text);
    EXPECT_EQ(session.row(), c.row);
    EXPECT_EQ(session.column(), c.column);
    EXPECT_EQ(fake.bells, c.bells);
    EXPECT_EQ(scrolled_rows(fake), c.scrolled);
    for (const Row& row : c.rows)
      EXPECT_EQ(fake.row(row.row), padded(row.text)) << "row " << row.row;
    // The editor shows the cursor while it waits for a key and must hide it again before it
    // returns.
    EXPECT_FALSE(fake.video().cursor.visible);
  }
}

// 260 characters already waiting: groups of 16; the group of the characters 241 to 256 would
// pass 255 and is refused whole with one beep; the last 4 fit.
TEST(LineEditor, TypeAheadIsAppliedInGroups) {
  FakePlatform fake;
  Session session(fake);
  const std::string typed = cycle(260);
  fake.type_ahead(typed);
  fake.then_keys({kEnter});
  // Fifteen groups make 240 characters. The sixteenth would bring 256, so none of its 16 is taken,
  // and the last 4 bring the text to 244.
  EXPECT_EQ(session.edit(), typed.substr(0, 240) + typed.substr(256));
  EXPECT_EQ(fake.bells, 1);
}

TEST(LineEditor, TypeAheadAppliesBeforeAnEditingKey) {
  FakePlatform fake;
  Session session(fake);
  fake.type_ahead("123");
  // These keys may already be waiting together with the "123". The text must be applied first, so
  // that Home has a start to return to and the "9" overwrites the "1".
  fake.then_keys({kHome, press('9'), kEnter});
  EXPECT_EQ(session.edit(), "923");
}

TEST(LineEditor, TabPastTheLimitIsRefusedWhole) {
  FakePlatform fake;
  Session session(fake);
  // From 250 the next tab stop is 256, one past the limit of 255. The Tab is refused as a whole
  // and not cut to the 5 blanks that would still fit.
  fake.type_ahead(cycle(250));
  fake.then_keys({kTab});
  fake.then_keys({kEnter});
  EXPECT_EQ(session.edit(), cycle(250));
  EXPECT_EQ(fake.bells, 1);
}

// A prompt that ends in column 80 leaves the cursor resting: the anchor is column 1 of the
// next row, scrolled into view.
TEST(LineEditor, AnchorAfterAFullRow) {
  FakePlatform fake;
  Session session(fake);
  // The prompt's 66 characters and these 14 make 80. Column 81 stands for a cursor that rests
  // after the last cell and has not yet moved to the next row.
  for (int i = 0; i < 14; ++i) session.console().screen.write_char('x');
  ASSERT_EQ(session.column(), 81);
  play(fake, {"12", kHome, kEnter});
  EXPECT_EQ(session.edit(), "12");
  // Moving the anchor to the next row scrolls the window once, which takes the full prompt row to
  // row 23 and puts the text at the left edge of row 24.
  EXPECT_EQ(scrolled_rows(fake), 1);
  EXPECT_EQ(fake.row(23), padded(std::string(kPrompt) + std::string(14, 'x')));
  EXPECT_EQ(fake.row(24), padded("12"));
  EXPECT_EQ(session.row(), 24);
  EXPECT_EQ(session.column(), 1);
}

TEST(LineEditor, WaitingCursorShowsTheMode) {
  struct Case {
    const char* name;
    std::vector<Typing> script;
    pc::CursorShape shape;
    int column;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"at the start", {}, pc::kUnderlineCursor, kAnchor},
      {"after Ins", {"12", kIns}, pc::kBlockCursor, kAnchor + 2},
      {"after Ins and Left", {"12", kIns, kLeft}, pc::kUnderlineCursor, kAnchor + 1},
      {"after Ins and Tab", {kIns, kTab}, pc::kBlockCursor, kAnchor + 8},
      {"after Ins and Up", {kIns, kUp}, pc::kBlockCursor, kAnchor},
      {"after Ins and F1", {kIns, kF1}, pc::kBlockCursor, kAnchor},
      {"after Ins and Backspace", {"12", kIns, kBackspace}, pc::kBlockCursor, kAnchor + 1},
      {"after Ins and Del", {"12", kHome, kIns, kDel}, pc::kBlockCursor, kAnchor},
      {"after Ins and text", {kIns, "ab"}, pc::kBlockCursor, kAnchor + 2},
      {"after Ins and End", {"12", kIns, kEnd}, pc::kUnderlineCursor, kAnchor + 2},
      {"after Ins and Right", {"12", kIns, kRight}, pc::kUnderlineCursor, kAnchor + 3},
      {"after Ins and Home", {"12", kIns, kHome}, pc::kUnderlineCursor, kAnchor},
      {"after Ins and Ctrl+Left", {"12", kIns, kCtrlLeft}, pc::kUnderlineCursor, kAnchor},
      {"after Ins and Ctrl+Right", {"12", kIns, kCtrlRight}, pc::kUnderlineCursor,
       kAnchor + 2},
      {"after Ins and Ctrl+End", {"12", kIns, kCtrlEnd}, pc::kUnderlineCursor, kAnchor + 2},
      {"after Ins and Esc", {"12", kIns, kEsc}, pc::kUnderlineCursor, kAnchor},
      {"after Ins and Ctrl+J", {"12", kIns, "\n"}, pc::kUnderlineCursor, kAnchor + 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    Session session(fake);
    play(fake, c.script);
    // The script runs out while the editor waits: the hang-up ends it there.
    EXPECT_EQ(session.edit_to_ending().kind, Ending::Kind::terminated);
    const pc::HardwareCursor& cursor = fake.video().cursor;
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.shape, c.shape);
    EXPECT_EQ(cursor.row, 24);
    EXPECT_EQ(cursor.column, c.column);
  }
}

// Ctrl+C rewrites the text to its end first; the Break key ends where the cursor stands.
TEST(LineEditor, BreakEndsTheLine) {
  struct Case {
    const char* name;
    KeyEvent key;
    int column;
  };
  const std::vector<Case> cases = {
      {"Ctrl+C", press(pc::control_of('C'), pc::kScanC), kAnchor + 3},
      {"Break key", test::break_key(), kAnchor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    Session session(fake);
    // Home puts the cursor on the first character, so the two keys end in different columns: the
    // Break key at kAnchor, Ctrl+C after the three characters.
    play(fake, {"123", kHome, c.key});
    const Ending ending = session.edit_to_ending();
    EXPECT_EQ(ending.kind, Ending::Kind::break_key);
    EXPECT_EQ(ending.code, error::kBreak);
    EXPECT_EQ(session.row(), 24);
    EXPECT_EQ(session.column(), c.column);
    // The editor itself writes no "*Break*". It throws the ending with the cursor in place, and
    // the shutdown writes the word there.
    EXPECT_EQ(fake.row(24), padded(std::string(kPrompt) + "123"));
  }
}

TEST(LineEditor, CtrlTTogglesTheFunctionKeyLine) {
  FakePlatform fake;
  Session session(fake);
  play(fake, {"12", "\x14"});
  EXPECT_EQ(session.edit_to_ending().kind, Ending::Kind::terminated);
  std::string function_keys;
  // Ten fields of 8 cells fill the 80 columns exactly: each holds its number and blanks, and the
  // "10" begins in column 73.
  for (int key = 1; key <= 10; ++key) {
    std::string field = std::to_string(key);
    field.resize(8, ' ');
    function_keys += field;
  }
  EXPECT_EQ(fake.row(25), function_keys);
  EXPECT_EQ(session.row(), 24);
  EXPECT_EQ(session.column(), kAnchor + 2);
  EXPECT_EQ(fake.bells, 0);

  FakePlatform again;
  Session second(again);
  // The second Ctrl+T takes the line away again, and the digits typed around it still form one
  // text, so switching the line does not disturb the edit.
  play(again, {"\x14", "1", "\x14", "2", kEnter});
  EXPECT_EQ(second.edit(), "12");
  EXPECT_EQ(again.row(25), padded(""));
}

// The bell of a refused key waits until the queued tones have played.
TEST(LineEditor, BellWaitsForTheTones) {
  FakePlatform fake;
  Session session(fake);
  // The tone must still be sounding when the editing starts, which the next check makes sure of.
  // Otherwise the bell would have nothing to wait for.
  session.console().tones.sound_tone(440, 2.0f, [] {});
  ASSERT_TRUE(fake.speaker.running());
  fake.type_ahead("\x07\r");
  EXPECT_EQ(session.edit(), "");
  ASSERT_EQ(fake.bells, 1);
  // front() below needs an element, so the test stops here if the speaker never stopped.
  ASSERT_FALSE(fake.speaker.stop_steps.empty());
  EXPECT_GT(fake.bell_steps, 0);
  // Both numbers count steps of the speaker. The bell may ring in the step in which the tones stop
  // or later, but not before.
  EXPECT_GE(fake.bell_steps, fake.speaker.stop_steps.front());
}

// Nothing reaches the printer while the line is edited; the whole text once at Enter.
TEST(LineEditor, PrintEchoGetsTheTextOnce) {
  FakePlatform fake;
  Session session(fake);
  // The echo is switched on after the session has written its prompt, so the prompt is not on the
  // printer and the expected bytes are the text alone.
  session.console().screen.toggle_print_echo();
  // The "1" is rubbed out and the "4" is inserted before "23". A printer fed key by key would show
  // the "1" and put the "4" last.
  play(fake, {"1", kBackspace, "23", kHome, kIns, "4", kEnter});
  EXPECT_EQ(session.edit(), "423");
  EXPECT_EQ(fake.printer_bytes, "423");
}

// Redirected output is never copied to the printer, the entered text included.
TEST(LineEditor, PrintEchoLeavesRedirectedOutputAlone) {
  FakePlatform fake;
  fake.stdout_console = false;
  Session session(fake);
  session.console().screen.toggle_print_echo();
  play(fake, {"12", kEnter});
  EXPECT_EQ(session.edit(), "12");
  // The text reaches standard output once and in full, so it is the copy to the printer alone that
  // redirection leaves out.
  EXPECT_EQ(fake.stdout_bytes, std::string(kPrompt) + "12");
  EXPECT_EQ(fake.printer_bytes, "");
}

// Keys at the keyboard, output redirected: the text is edited on the screen and written to
// standard output once, at Enter.
TEST(LineEditor, RedirectedOutputGetsTheTextOnce) {
  FakePlatform fake;
  fake.stdout_console = false;
  Session session(fake);
  ASSERT_EQ(fake.stdout_bytes, kPrompt);
  // The "1" that Backspace removes must not show up in the file, nor may the Left change what is
  // written: the file gets the final "23".
  play(fake, {"1", kBackspace, "23", kLeft, kEnter});
  EXPECT_EQ(session.edit(), "23");
  EXPECT_EQ(fake.stdout_bytes, std::string(kPrompt) + "23");
  // The screen cursor stayed at row 24, column 1: the prompt went to standard output.
  EXPECT_EQ(fake.row(24), padded("23"));
}

struct Redirected {
  const char* name;
  // A std::string and not a C string, because one case holds a NUL byte and gives its length of 4
  // so that the text does not end there.
  std::string input;
  std::string text;
  int bells;
};

TEST(LineEditor, RedirectedInput) {
  const std::string long_input = cycle(260);
  // clang-format off
  const std::vector<Redirected> cases = {
      {"a line feed ends the line", std::string("12\n34\r"), "12", 0},
      {"so does CR LF", std::string("12\r\n34\r"), "12", 0},
      {"NUL is 254", std::string("1\0" "2\r", 4), "1\xfe" "2", 0},
      {"253 is text", "\xfd\r", "\xfd", 0},
      {"backspace and Esc edit", "12\b3\x1b" "45\r", "45", 0},
      {"groups of 16", long_input + "\r", long_input.substr(0, 240) + long_input.substr(256), 1},
      // Without End the 10 held characters and the 6 after it would be one group.
      {"a control byte applies the group", cycle(250) + "\x0e" "123456\r", cycle(250), 1},
      {"the rest after Enter stays unread", "7\r8\r", "7", 0},
  };
  // clang-format on
  for (const Redirected& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.stdin_console = false;
    fake.stdin_bytes = c.input;
    Session session(fake);
    EXPECT_EQ(session.edit(), c.text);
    EXPECT_EQ(fake.bells, c.bells);
    // Shown on the screen, since standard output is the screen.
    if (c.text.size() < 14) {
      EXPECT_EQ(fake.row(24), padded(std::string(kPrompt) + c.text));
    }
  }
}

// Lines one after another from one input: a line feed alone, a carriage return alone and the
// two together each end one line, whoever read the carriage return before it (the key wait
// before the entry takes a file's first byte as its key).
TEST(LineEditor, RedirectedLineEnds) {
  struct Case {
    const char* name;
    std::string input;
    bool key_first;  // the key wait takes the first byte
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"line feeds", "11\n27\n", false, {"11", "27"}},
      {"CR LF", "11\r\n27\r\n", false, {"11", "27"}},
      {"carriage returns", "11\r27\r", false, {"11", "27"}},
      {"empty lines of each", "\n\r\n\r5\n", false, {"", "", "", "5"}},
      {"LF CR is two", "1\n\r2\r", false, {"1", "", "2"}},
      {"the key wait took the CR", "\r\n11\r\n", true, {"11"}},
      {"the key wait took an LF", "\n\n11\n", true, {"", "11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    fake.stdin_console = false;
    fake.stdin_bytes = c.input;
    Session session(fake);
    if (c.key_first) {
      EXPECT_EQ(session.console().keys.poll_key(), c.input.substr(0, 1));
    }
    for (const std::string& line : c.lines) EXPECT_EQ(session.edit(), line);
    EXPECT_EQ(session.edit_to_ending().code, error::kInputPastEndOfFile);
  }
}

TEST(LineEditor, RedirectedInputEndingBeforeCarriageReturn) {
  for (const char* input : {"", "12", "12\x0e"}) {
    SCOPED_TRACE(input);
    FakePlatform fake;
    fake.stdin_console = false;
    fake.stdin_bytes = input;
    Session session(fake);
    const Ending ending = session.edit_to_ending();
    EXPECT_EQ(ending.kind, Ending::Kind::error);
    EXPECT_EQ(ending.code, error::kInputPastEndOfFile);
  }
}

// Both redirected: nothing drawn, the text written to standard output once.
TEST(LineEditor, RedirectedInputAndOutput) {
  FakePlatform fake;
  fake.stdin_console = false;
  fake.stdout_console = false;
  // The backspace is applied to the held text although nothing is drawn, so the output gets "23"
  // and neither the "1" nor the control byte.
  fake.stdin_bytes = "1\b23\r";
  Session session(fake);
  EXPECT_EQ(session.edit(), "23");
  EXPECT_EQ(fake.stdout_bytes, std::string(kPrompt) + "23");
  EXPECT_EQ(fake.row(24), padded(""));
}

}  // namespace
}  // namespace gd
