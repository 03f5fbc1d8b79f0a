/*
 * Turns an error code into its message, the full report of an ending and the exit code. Each text,
 * including the fragments a report is pieced together from, comes out of one sorted table through
 * one binary search. The range a code falls in decides the rest: which table number it stands for,
 * whether the report names a place, and how the program exits.
 */
#include <algorithm>
#include <array>
#include <cstdio>

#include "console/lifecycle/messages.h"

namespace gd::lifecycle {
namespace {

// The texts are string literals, so a view handed out by the look-up stays valid for the whole
// run.
struct Message {
  std::uint16_t number;
  std::string_view text;
};

// Sorted by number, for the look-up.
constexpr auto kMessages = std::to_array<Message>({
    {0x1002, "Syntax error"},
    {0x1003, "RETURN without GOSUB"},
    {0x1004, "Out of DATA"},
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x1009, "Subscript out of range"},
    {0x100A, "Duplicate definition"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1010, "String formula too complex"},
    {0x1013, "No RESUME"},
    {0x1014, "RESUME without error"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1027, "CASE ELSE expected"},
    {0x1028, "Variable required"},
    {0x1032, "FIELD overflow"},
    {0x1033, "Internal error"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1037, "File already open"},
    {0x1038, "FIELD statement active"},
    {0x1039, "Device I/O error"},
    {0x103A, "File already exists"},
    {0x103B, "Bad record length"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x103F, "Bad record number"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1045, "Communication-buffer overflow"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x1049, "Advanced feature unavailable"},
    {0x104A, "Rename across disks"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8001, "Bytes free\r"},
    {0x8006, "Random-number seed (-32768 to 32767)"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x8009, " of "},
    {0x800A, "line "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9000, "String space corrupt"},
    {0x9005, "Error in EXE file"},
    {0x9006, "STOP"},
    {0x9007, "Out of stack space"},
    {0x9400, "No line number in "},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during run-time initialization"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
    {0x9A00, "R6000\r\n- stack overflow\r\n"},
    {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    {0x9A08, "R6008\r\n- not enough space for arguments\r\n"},
    {0x9A09, "R6009\r\n- not enough space for environment\r\n"},
    {0x9A0C, "R6012\r\n- illegal near pointer use\r\n"},
    {0x9A0D, "R6013\r\n- illegal far pointer use\r\n"},
    {0x9A0E, "R6014\r\n- control-BREAK encountered\r\n"},
    {0x9A0F, "R6015\r\n- unexpected interrupt\r\n"},
    {0x9AFF, "\r\nrun-time error "},
});

// Stands in for numbers the table lacks, so its own entry has to stay in the table.
constexpr std::uint16_t kUnprintable = 0x10FF;
constexpr std::string_view kLineEnd = "\r\n";

// The search relies on the table's ascending order; an entry out of place could make others
// unfindable. A missing number gives an empty view.
std::string_view lookup(std::uint16_t number) {
  const auto* found = std::lower_bound(
      kMessages.begin(), kMessages.end(), number,
      [](const Message& message, std::uint16_t wanted) { return message.number < wanted; });
  // The search stops at the first number not below the wanted one, so a gap lands on a neighbour:
  // 0x1008 finds 0x1009 and must be refused.
  if (found == kMessages.end() || found->number != number) return {};
  return found->text;
}

// Pads with zeros, so 0x2F gives "002F"; four digits and the terminating null fill the array
// exactly.
std::string hex4(std::uint16_t value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value);
  return digits;
}

bool is_low_level(ErrorCode code) { return (code & 0xFF00) == 0x9A00; }

}  // namespace

// Code 0x0B becomes 0x100B, "Division by zero"; code 0x08 becomes 0x1008, which has no entry, and
// gives "Unprintable error".
std::string_view message_text(ErrorCode code) {
  const std::uint16_t number = code < 0x100 ? static_cast<std::uint16_t>(0x1000 + code) : code;
  const std::string_view text = lookup(number);
  return text.empty() ? lookup(kUnprintable) : text;
}

std::string report_of(ErrorCode code, FailingPlace place) {
  // These texts bring their own line ends and the report names no place, so `place` goes unused
  // here.
  if (is_low_level(code)) {
    return std::string(lookup(0x9AFF)) + std::string(message_text(code));
  }
  std::string report(kLineEnd);
  report += message_text(code);
  // Codes from 0x9800 up get the bare text between line ends; 0x9400 to 0x97FF add module and
  // address; lower ones also get the line words. Code 0x0B at 1234:0056 reads "Division by zero in
  // line No line number in module GAMEDAYS at address 1234:0056".
  if (code < 0x9800) {
    if (code < 0x9400) {
      // The module's line-number list is empty, so both words come and no number.
      report += lookup(0x8008);
      report += lookup(0x800A);
      report += lookup(0x9400);
    }
    report += lookup(0x800B);
    report += kModuleName;
    report += lookup(0x800C);
    report += hex4(place.segment) + ":" + hex4(place.offset);
  }
  report += kLineEnd;
  return report;
}

// Shares its test with `report_of`, so exactly the codes reported as run-time errors exit with
// 255.
int exit_code_of(ErrorCode code) { return is_low_level(code) ? 255 : 0; }

}  // namespace gd::lifecycle
