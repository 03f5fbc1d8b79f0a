#include "console/keyboard/keyboard.h"

#include <array>
#include <initializer_list>

#include "console/errors/errors.h"

namespace gd::keyboard {

using namespace pc::key_codes;

namespace {

struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
};

// The extended keys the poll reports, by scan code.
constexpr std::initializer_list<ScanRange> kReportedScans = {
    {kScan2, kScan2},      // Ctrl+2
    {kScanTab, kScanTab},  // Shift+Tab
    {kScanQ, kScanP},      // Alt+Q to Alt+P
    {kScanA, kScanL},      // Alt+A to Alt+L
    {kScanZ, kScanM},      // Alt+Z to Alt+M
    {kScanF1, kScanF10},
    {kScanHome, kScanPageUp},  // Home, Up, PgUp
    {kScanLeft, kScanLeft},
    {kScanRight, kScanRight},
    {kScanEnd, kScanDelete},      // End, Down, PgDn, Ins, Del
    {kScanShiftF1, kScanAltF10},  // Shift, Ctrl and Alt with F1 to F10
    {kScanCtrlPrintScreen, kScanCtrlPrintScreen},
    {kScanCtrlLeft, kScanCtrlHome},  // Ctrl+Left, Ctrl+Right, Ctrl+End, Ctrl+PgDn, Ctrl+Home
    {kScanAlt1, kScanAltEquals},     // Alt+1 to Alt+0, Alt+minus, Alt+equals
    {kScanCtrlPageUp, kScanCtrlPageUp},
    {kScanF11, kScanAltF12},  // F11 and F12, alone and with Shift, Ctrl and Alt
};

constexpr std::array<bool, 256> make_reported_table() {
  std::array<bool, 256> table{};
  for (const ScanRange& range : kReportedScans) {
    for (int scan = range.first; scan <= range.last; ++scan)
      table[static_cast<std::size_t>(scan)] = true;
  }
  return table;
}

constexpr std::array<bool, 256> kReported = make_reported_table();

}  // namespace

bool is_extended(pc::PcKey key) {
  return key.character == 0 || key.character == kGreyKeyMark || key.character == kEnhancedKeyMark;
}

bool is_reported_scan(std::uint8_t scan) { return kReported[scan]; }

KeyReader::KeyReader(platform::Keyboard& keyboard, platform::Streams& streams)
    : keyboard_(keyboard), streams_(streams) {}

void KeyReader::start() { input_redirected_ = !streams_.stdin_is_console(); }

std::optional<std::uint8_t> KeyReader::read_byte() {
  for (;;) {
    const auto byte = streams_.read_stdin();
    if (byte) after_carriage_return_ = *byte == kCarriageReturn;
    if (byte || !streams_.take_interruption()) return byte;
    check_interrupt_keys();
  }
}

KeyText KeyReader::poll_key() {
  if (input_redirected_) {
    const auto byte = read_byte();
    if (!byte) end_program();
    return KeyText(1, static_cast<char>(*byte));
  }
  // A key that is not reported is lost, and the next waiting key is looked at.
  while (const auto key = take_key()) {
    if (!is_extended(*key)) {
      if (key->character == kLostCharacter) continue;
      return KeyText(1, static_cast<char>(key->character));
    }
    if (is_reported_scan(key->scan)) return KeyText{'\0', static_cast<char>(key->scan)};
  }
  return {};
}

std::optional<pc::PcKey> KeyReader::take_key() {
  keyboard_.pump();
  return keyboard_.take_key();
}

bool KeyReader::key_waiting() {
  keyboard_.pump();
  return keyboard_.peek_key().has_value();
}

void KeyReader::discard_keys() {
  keyboard_.pump();
  keyboard_.discard_keys();
}

}  // namespace gd::keyboard
