// The fatal-error report of every code family, the message table, the failing place, the
// device-failure mapping and the exit codes. Texts are written out here independently of the
// program's own table, so that a fault in that table shows.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "console/errors/errors.h"
#include "console/lifecycle/lifecycle.h"

namespace gd {
namespace {

using lifecycle::exit_code_of;
using lifecycle::message_text;
using lifecycle::report_of;

// The segment comes first and the offset second. 0x00F0 has leading zeros, so the expected
// "1A2B:00F0" also shows that the offset is padded to four digits.
constexpr FailingPlace kPlace{0x1A2B, 0x00F0};

// Each report is compared as a whole string, so the line ends before and after the text count as
// much as the wording does.
TEST(Reports, EachCodeFamilyWritesItsExactBytes) {
  struct Case {
    ErrorCode code;
    std::string bytes;
  };
  // The leading space lets this follow straight after a message text: code 5 gives "Illegal
  // function call" and then " in line No line number in module ...". Code 0x9400 has no message in
  // front of it, so its case spells out its shorter form instead of using this string.
  const std::string location = " in line No line number in module GAMEDAYS at address 1A2B:00F0";
  // In the low-level group the R number is decimal, 6000 plus the low byte of the code: 0x9A0C has
  // low byte 12 and reports R6012, while 0x9A09 reports R6009.
  const Case cases[] = {
      // Run-time errors: text, then the whole location.
      {5, "\r\nIllegal function call" + location + "\r\n"},
      {7, "\r\nOut of memory" + location + "\r\n"},
      {57, "\r\nDevice I/O error" + location + "\r\n"},
      {62, "\r\nInput past end of file" + location + "\r\n"},
      {255, "\r\nUnprintable error" + location + "\r\n"},
      // A number the table does not hold.
      {1, "\r\nUnprintable error" + location + "\r\n"},
      {8, "\r\nUnprintable error" + location + "\r\n"},
      // Fatal conditions without an error number.
      {0x9000, "\r\nString space corrupt" + location + "\r\n"},
      {0x9007, "\r\nOut of stack space" + location + "\r\n"},
      {0x9001, "\r\nUnprintable error" + location + "\r\n"},
      // The one condition of its kind: the location without its line part.
      {0x9400, "\r\nNo line number in module GAMEDAYS at address 1A2B:00F0\r\n"},
      // Start-up and memory-structure failures: the text only.
      {0x9800, "\r\nRequires DOS 2.10 or later\r\n"},
      {0x9801, "\r\nError during run-time initialization\r\n"},
      {0x9802, "\r\nOut of memory\r\n"},
      {0x9803, "\r\nDOS memory-arena error\r\n"},
      {0x9804, "\r\nFar heap corrupt\r\n"},
      // Low-level failures: the lead-in, the code, a dash line.
      {0x9A00, "\r\nrun-time error R6000\r\n- stack overflow\r\n"},
      {0x9A02, "\r\nrun-time error R6002\r\n- floating point not loaded\r\n"},
      {0x9A03, "\r\nrun-time error R6003\r\n- integer divide by 0\r\n"},
      {0x9A08, "\r\nrun-time error R6008\r\n- not enough space for arguments\r\n"},
      {0x9A09, "\r\nrun-time error R6009\r\n- not enough space for environment\r\n"},
      {0x9A0C, "\r\nrun-time error R6012\r\n- illegal near pointer use\r\n"},
      {0x9A0D, "\r\nrun-time error R6013\r\n- illegal far pointer use\r\n"},
      {0x9A0E, "\r\nrun-time error R6014\r\n- control-BREAK encountered\r\n"},
      {0x9A0F, "\r\nrun-time error R6015\r\n- unexpected interrupt\r\n"},
  };
  for (const Case& c : cases) {
    // Several codes share one expected text, such as 1, 8 and 0x9001, so the code itself has to be
    // in the trace to tell which case failed.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(report_of(c.code, kPlace), c.bytes);
  }
}

// "XXXX:XXXX" of upper-case hexadecimal digits, then the line end, ends the report.
bool ends_with_place(const std::string& report) {
  // In this pattern an X stands for one hexadecimal digit and every other character stands for
  // itself. It is 11 characters long: four digits, the colon, four digits, CR and LF.
  constexpr std::string_view kTail = "XXXX:XXXX\r\n";
  // A shorter report has to be turned away first: the unsigned subtraction below would wrap round
  // to a huge position and substr would throw.
  if (report.size() < kTail.size()) return false;
  const std::string_view tail = std::string_view(report).substr(report.size() - kTail.size());
  for (std::size_t i = 0; i < kTail.size(); ++i) {
    const char c = tail[i];
    // Lower-case a to f do not count as digits here, which std::isxdigit would let through. The
    // cast is needed because std::isdigit is undefined for negative char values.
    const bool hex = std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
    if (kTail[i] == 'X' ? !hex : c != kTail[i]) return false;
  }
  return true;
}

TEST(Reports, TheFailingPlaceIsFourHexDigitsAColonAndFourMore) {
  // The values cover both ends of the 16-bit range and numbers that need padding: 0x000A must come
  // out as 000A and 0x1 as 0001.
  const FailingPlace places[] = {{0, 0}, {0xFFFF, 0xFFFF}, {0x000A, 0xB00C}, {0xabcd, 0x1}};
  for (const FailingPlace& place : places) {
    SCOPED_TRACE(place.segment);
    EXPECT_TRUE(ends_with_place(report_of(5, place))) << report_of(5, place);
    EXPECT_TRUE(ends_with_place(report_of(0x9400, place))) << report_of(0x9400, place);
  }
  // The pattern check accepts any digits, so these two lines pin the values themselves and the
  // order, segment before offset.
  EXPECT_NE(report_of(5, {0, 0}).find("0000:0000"), std::string::npos);
  EXPECT_NE(report_of(5, {0x000A, 0xB00C}).find("000A:B00C"), std::string::npos);
}

// Two steps, each of which can raise two errors from different lines; `row` is the row of a
// table the steps are run for.
std::optional<FailingPlace> place_of_step(int which, ErrorCode code, unsigned row = 0) {
  // Illegal function call leaves from the first raise_error and any other code from the second, so
  // one step can fail on two different source lines.
  const auto raise = [code] {
    if (code == error::kIllegalFunctionCall) raise_error(code);
    raise_error(code);
  };
  try {
    // The two steps stand on separate lines because __LINE__ goes into the place. With `which` 0
    // the first step throws and the second is not reached; any other value runs the second alone.
    if (which == 0) at_failing_place(failing_place_of(__FILE__, __LINE__, row), raise);
    at_failing_place(failing_place_of(__FILE__, __LINE__, row), raise);
  } catch (const Ending& ending) {
    return ending.place;
  }
  // Reached only when no step threw.
  return {};
}

TEST(Reports, EveryErrorOfAStepReportsTheStepsPlaceAndAnotherStepAnother) {
  const auto first = place_of_step(0, error::kIllegalFunctionCall);
  // Without this check two empty results would compare equal below and the test would pass with no
  // place reported at all.
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(place_of_step(0, error::kOutOfMemory), first);
  EXPECT_EQ(place_of_step(1, error::kIllegalFunctionCall), place_of_step(1, error::kOutOfMemory));
  EXPECT_NE(place_of_step(1, error::kIllegalFunctionCall), first);
  // Same step and same source line, but row 1 instead of 0: the row alone must change the place.
  EXPECT_NE(place_of_step(0, error::kIllegalFunctionCall, 1), first);
}

TEST(Reports, TheInnermostStepGivesThePlaceAndMemoryRunningOutIsOutOfMemory) {
  const FailingPlace outer = failing_place_of("a.cpp", 10);
  const FailingPlace inner = failing_place_of("a.cpp", 20);
  try {
    // The ending passes through both steps on its way out. The inner one sets the place first, and
    // the outer one must leave it as it is.
    at_failing_place(outer, [&] { at_failing_place(inner, [] { raise_error(5); }); });
    // Without this a call that returned normally would skip the checks in the handler and the test
    // would still pass.
    ADD_FAILURE() << "no ending";
  } catch (const Ending& ending) {
    EXPECT_EQ(ending.place, inner);
  }
  try {
    // std::bad_alloc is not an Ending, so the step has to turn it into one that carries the
    // out-of-memory code and the step's own place.
    at_failing_place(outer, [] { throw std::bad_alloc(); });
    ADD_FAILURE() << "no ending";
  } catch (const Ending& ending) {
    EXPECT_EQ(ending.code, error::kOutOfMemory);
    EXPECT_EQ(ending.place, outer);
  }
  // Endings that are no errors have no place.
  try {
    at_failing_place(outer, [] { end_program(); });
  } catch (const Ending& ending) {
    EXPECT_FALSE(ending.place.has_value());
  }
}

// The place does not depend on where the source tree was built.
TEST(Reports, ThePlaceComesFromTheFileNameNotItsFolder) {
  EXPECT_EQ(failing_place_of("/a/app/flow.cpp", 7), failing_place_of("/b/c/app/flow.cpp", 7));
  // The line is 7 in both, so only the file name can make the difference.
  EXPECT_NE(failing_place_of("/a/flow.cpp", 7), failing_place_of("/a/menu.cpp", 7));
}

// These are the bare table texts, without the line ends a report adds. Fragments such as " in "
// and " at address " keep their outer spaces because reports are joined from such pieces, and the
// comparison counts those spaces and the trailing CR of 0x8001.
TEST(Messages, TheTableHoldsEveryTextAndUnknownNumbersAreUnprintable) {
  struct Case {
    ErrorCode code;
    std::string_view text;
  };
  // clang-format off
  const Case cases[] = {
      {2, "Syntax error"},          {3, "RETURN without GOSUB"},
      {4, "Out of DATA"},           {5, "Illegal function call"},
      {6, "Overflow"},              {7, "Out of memory"},
      {9, "Subscript out of range"}, {10, "Duplicate definition"},
      {11, "Division by zero"},     {13, "Type mismatch"},
      {14, "Out of string space"},  {16, "String formula too complex"},
      {19, "No RESUME"},            {20, "RESUME without error"},
      {24, "Device timeout"},       {25, "Device fault"},
      {27, "Out of paper"},         {39, "CASE ELSE expected"},
      {40, "Variable required"},    {50, "FIELD overflow"},
      {51, "Internal error"},       {52, "Bad file name or number"},
      {53, "File not found"},       {54, "Bad file mode"},
      {55, "File already open"},    {56, "FIELD statement active"},
      {57, "Device I/O error"},     {58, "File already exists"},
      {59, "Bad record length"},    {61, "Disk full"},
      {62, "Input past end of file"}, {63, "Bad record number"},
      {64, "Bad file name"},        {67, "Too many files"},
      {68, "Device unavailable"},   {69, "Communication-buffer overflow"},
      {70, "Permission denied"},    {71, "Disk not ready"},
      {72, "Disk-media error"},     {73, "Advanced feature unavailable"},
      {74, "Rename across disks"},  {75, "Path/File access error"},
      {76, "Path not found"},       {255, "Unprintable error"},
      {0x8000, "Redo from start"},  {0x8001, "Bytes free\r"},
      {0x8006, "Random-number seed (-32768 to 32767)"},
      {0x8007, "Hit any key to return to system"},
      {0x8008, " in "},             {0x8009, " of "},
      {0x800A, "line "},            {0x800B, "module "},
      {0x800C, " at address "},     {0x800D, "*Break*"},
      {0x9005, "Error in EXE file"}, {0x9006, "STOP"},
      {0x9400, "No line number in "},
      {0x9AFF, "\r\nrun-time error "},
      // Numbers the table does not hold.
      {0, "Unprintable error"},     {1, "Unprintable error"},
      {12, "Unprintable error"},    {60, "Unprintable error"},
      {77, "Unprintable error"},    {0x1100, "Unprintable error"},
      {0x8002, "Unprintable error"}, {0x9805, "Unprintable error"},
      {0x9A01, "Unprintable error"}, {0xFFFF, "Unprintable error"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(message_text(c.code), c.text);
  }
}

TEST(ExitCodes, OnlyTheLowLevelFailuresEndWith255) {
  struct Case {
    ErrorCode code;
    int exit_code;
  };
  // The exit code is not the error number: error 255 ends with 0, while 0x9A00, 0x9A02 and 0x9A0F
  // end with 255. 0x9804 is the highest code here that still ends with 0.
  const Case cases[] = {{0, 0},        {5, 0},        {255, 0},     {0x800D, 0},
                        {0x9007, 0},   {0x9400, 0},   {0x9800, 0},  {0x9804, 0},
                        {0x9A00, 255}, {0x9A02, 255}, {0x9A0F, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(exit_code_of(c.code), c.exit_code);
  }
}

TEST(DeviceFailures, EachKindBecomesItsRunTimeError) {
  using platform::DeviceFailure;
  struct Case {
    DeviceFailure failure;
    ErrorCode error;
  };
  // The numbers are those of the message table: refused gives 70, "Permission denied", and
  // timed_out gives 24, "Device timeout". The kind `other` falls to 57, the general "Device I/O
  // error".
  const Case cases[] = {
      {DeviceFailure::refused, 70},      {DeviceFailure::no_such_unit, 68},
      {DeviceFailure::out_of_paper, 27}, {DeviceFailure::write_fault, 25},
      {DeviceFailure::not_ready, 71},    {DeviceFailure::unknown_medium, 72},
      {DeviceFailure::timed_out, 24},    {DeviceFailure::other, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    EXPECT_EQ(error_of_device_failure(c.failure), c.error);
  }
}

}  // namespace
}  // namespace gd
