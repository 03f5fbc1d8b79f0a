// The key decoder: turns the bytes a terminal sends into the keys of a PC keyboard and the
// terminal's own answers.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/pc/keys.h"
#include "console/platform/platform.h"

namespace gd::terminal {

// The terminal's answers that arrive in the same byte stream as the keys (the cursor report
// is the platform's own vocabulary).
struct KittyFlagsReport {
  int flags = 0;
  friend bool operator==(const KittyFlagsReport&, const KittyFlagsReport&) = default;
};
struct DeviceAttributesReport {
  friend bool operator==(const DeviceAttributesReport&, const DeviceAttributesReport&) = default;
};

// The answer to a DEC private mode request: `value` 1 set, 2 reset, 0 not known (3 and 4:
// permanently set or reset).
struct ModeReport {
  int mode = 0;
  int value = 0;
  friend bool operator==(const ModeReport&, const ModeReport&) = default;
};

using Decoded = std::variant<pc::KeyEvent, platform::CursorReport, KittyFlagsReport,
                             DeviceAttributesReport, ModeReport>;

// The keys a terminal description names (terminfo's kf1 to kf12, the cursor and editing keys,
// kb2 for the keypad's centre and kcbt for Shift+Tab).
// clang-format off
enum class TerminalKey : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, left, right, home, end, page_up, page_down, insert, del, centre,
  back_tab,
};
// clang-format on

// The bytes one terminal sends for a key.
struct KeySequence {
  std::string bytes;
  TerminalKey key;
  friend bool operator==(const KeySequence&, const KeySequence&) = default;
};

// Bytes in, keys out. Pure and incremental: a sequence may arrive in several reads. A lone
// Esc (or an Esc that may start a sequence) stays pending until more bytes come or no byte has
// come for `kEscTimeout`: the caller tells the time, the decoder decides (`expire_if_due`).
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kEscTimeout{25};
  // The kitty keyboard protocol flags the terminal is asked for: disambiguate, event types,
  // every key as an escape code (modifiers included), and the associated text.
  static constexpr int kKittyFlags = 1 | 2 | 8 | 16;

  KeyDecoder() = default;
  // `sequences` are the terminal's own key sequences; they win over the built-in tables.
  // Only those that begin with ESC are taken: a single byte always means what it says.
  explicit KeyDecoder(std::vector<KeySequence> sequences);

  void feed(std::span<const std::uint8_t> bytes, std::vector<Decoded>& out);
  // The bytes having come at `at`: the time-out of what stays held counts from the last byte.
  void feed(std::span<const std::uint8_t> bytes, Clock::time_point at, std::vector<Decoded>& out);
  // What is held, decided now that no more bytes will make it a sequence.
  void expire(std::vector<Decoded>& out);
  // Expires what is held once no byte has come for `kEscTimeout` at `now`; true when it did.
  bool expire_if_due(Clock::time_point now, std::vector<Decoded>& out);
  // When what is held is decided without further bytes; none while nothing is held.
  std::optional<Clock::time_point> decided_at() const;
  bool pending() const { return !held_.empty(); }
  // A cursor report was asked for in the plain form (CSI 6n), whose answer CSI 1 ; m R is
  // the same bytes as a modified F3: until the report or the device attributes that follow
  // it come, such bytes are the report.
  void expect_cursor_report() { cursor_report_due_ = true; }

 private:
  std::size_t skip_garbage(std::size_t at);  // bytes of held_ from `at` that it drops
  // The terminal's own sequence at the front of `bytes`: its length, 0 when none matches,
  // or npos when `bytes` may still grow into one.
  std::size_t match_sequence(std::string_view bytes, std::vector<Decoded>& out) const;

  // Keeps the interruption key a kitty text key was pressed as, for its release.
  void follow_chord_keys(std::string_view sequence, std::size_t first, std::vector<Decoded>& out);

  std::vector<KeySequence> sequences_;
  struct ChordKey {
    long number;  // the kitty key number
    pc::KeyId id;
  };
  std::vector<ChordKey> chord_keys_;  // pressed as an interruption key, not yet released

  std::string held_;  // the start of a sequence that has not arrived whole
  Clock::time_point last_byte_{};
  // Inside an escape sequence too long to hold: its bytes are dropped up to its final byte.
  bool skipping_garbage_ = false;
  bool cursor_report_due_ = false;
};

}  // namespace gd::terminal
