#include "console/keyboard/keyboard.h"

#include <array>
#include <initializer_list>

#include "console/errors/errors.h"

namespace gd::keyboard {
namespace {

constexpr std::uint8_t kLostCharacter = 253;

struct ScanRange {
  std::uint8_t first;
  std::uint8_t last;
};

// The extended keys the poll reports, by scan code.
constexpr std::initializer_list<ScanRange> kReportedScans = {
    {0x03, 0x03},  // Ctrl+2
    {0x0F, 0x0F},  // Shift+Tab
    {0x10, 0x19},  // Alt+Q to Alt+P
    {0x1E, 0x26},  // Alt+A to Alt+L
    {0x2C, 0x32},  // Alt+Z to Alt+M
    {0x3B, 0x44},  // F1 to F10
    {0x47, 0x49},  // Home, Up, PgUp
    {0x4B, 0x4B},  // Left
    {0x4D, 0x4D},  // Right
    {0x4F, 0x53},  // End, Down, PgDn, Ins, Del
    {0x54, 0x71},  // Shift, Ctrl and Alt with F1 to F10
    {0x72, 0x72},  // Ctrl+PrtSc
    {0x73, 0x77},  // Ctrl+Left, Ctrl+Right, Ctrl+End, Ctrl+PgDn, Ctrl+Home
    {0x78, 0x83},  // Alt+1 to Alt+0, Alt+minus, Alt+equals
    {0x84, 0x84},  // Ctrl+PgUp
    {0x85, 0x8C},  // F11 and F12, alone and with Shift, Ctrl and Alt
};

constexpr std::array<bool, 256> make_reported_table() {
  std::array<bool, 256> table{};
  for (const ScanRange& range : kReportedScans) {
    for (int scan = range.first; scan <= range.last; ++scan) table[static_cast<std::size_t>(scan)] = true;
  }
  return table;
}

constexpr std::array<bool, 256> kReported = make_reported_table();

}  // namespace

bool is_extended(platform::PcKey key) {
  return key.character == 0 || key.character == 224 || key.character == 240;
}

bool is_reported_scan(std::uint8_t scan) { return kReported[scan]; }

KeyReader::KeyReader(platform::Keyboard& keyboard, platform::Streams& streams)
    : keyboard_(keyboard), streams_(streams) {}

void KeyReader::start() { input_redirected_ = !streams_.stdin_is_console(); }

std::optional<std::uint8_t> KeyReader::read_byte() {
  for (;;) {
    const auto byte = streams_.read_stdin();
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

std::optional<platform::PcKey> KeyReader::take_key() {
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
