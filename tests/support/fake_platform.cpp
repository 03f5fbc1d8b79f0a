/*
 * Scripted keys pass through three stages: wait() moves one batch from batches_ to arrived_,
 * pump() feeds arrived_ into the key buffer, and peek_key() and take_key() read that buffer. Keys
 * released by a wait therefore stay unseen until the next pump. Printer, bell, terminal and
 * child-run calls leave records in public members for a test to compare.
 */
#include "tests/support/fake_platform.h"

#include <csignal>
#include <span>

#include "console/terminal/key_decoder.h"

namespace gd::test {

using pc::KeyEvent;
using pc::PcKey;

KeyEvent press(std::uint8_t character, std::uint8_t scan) {
  return KeyEvent{.buffered = PcKey{character, scan}};
}

KeyEvent extended(std::uint8_t scan) { return press(0, scan); }

KeyEvent break_key() { return KeyEvent{.id = pc::KeyId::scroll_lock, .ctrl = true}; }

std::vector<KeyEvent> typed(std::string_view text) {
  std::vector<KeyEvent> keys;
  for (char c : text) keys.push_back(press(static_cast<std::uint8_t>(c)));
  return keys;
}

std::vector<KeyEvent> decoded_keys(std::string_view bytes) {
  // A new decoder for each call, so no half-read sequence carries over to the next one.
  terminal::KeyDecoder decoder;
  std::vector<terminal::Decoded> out;
  decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), out);
  std::vector<KeyEvent> keys;
  for (const auto& item : out) {
    if (const auto* event = std::get_if<KeyEvent>(&item)) keys.push_back(*event);
  }
  return keys;
}

FakePlatform::FakePlatform() : video_(pc::Geometry{80, 25}) {}

platform::Platform FakePlatform::services() {
  return platform::Platform{*this, *this, waker, *this, *this, *this, *this, speaker};
}

void FakePlatform::then_keys(const std::vector<KeyEvent>& keys) { batches_.push_back(keys); }

void FakePlatform::type_ahead(std::string_view text) {
  for (const KeyEvent& key : typed(text)) arrived_.push_back(key);
}

void FakePlatform::pump() {
  for (const KeyEvent& event : arrived_) keys_.arrive(event);
  // Without this the next pump would enter the same keys again.
  arrived_.clear();
  keys_.deliver();
}

std::optional<PcKey> FakePlatform::peek_key() { return keys_.peek(); }

std::optional<PcKey> FakePlatform::take_key() { return keys_.take(); }

void FakePlatform::wait() {
  // Waits count here as well as calls of present().
  ++presents;
  // As on a terminal: keys of a burst held back behind an interruption key need no wait.
  if (keys_.can_deliver()) return;
  // Tones come before the script: no batch is released while they run, and a step that ends them
  // still leaves the next batch for a later wait.
  if (speaker.running()) {
    speaker.step();
  } else if (!batches_.empty()) {
    for (const KeyEvent& key : batches_.front()) arrived_.push_back(key);
    batches_.pop_front();
  } else {
    script_used_up = true;
    termination = SIGHUP;
  }
}

std::optional<std::uint8_t> FakePlatform::read_stdin() {
  if (stdin_next_ >= stdin_bytes.size()) return std::nullopt;
  return static_cast<std::uint8_t>(stdin_bytes[stdin_next_++]);
}

platform::DeviceFailure FakePlatform::write_printer(std::string_view bytes) {
  // A set failure repeats on every call until the test resets it, and the refused bytes are not
  // recorded.
  if (printer_failure != platform::DeviceFailure::none) return printer_failure;
  printer_bytes += bytes;
  return platform::DeviceFailure::none;
}

void FakePlatform::ring_bell() {
  // Only the first ring stores the step; later ones just raise the count.
  if (bells++ == 0) bell_steps = speaker.steps();
  calls.push_back("bell");
}

void FakePlatform::give_back(bool for_child) {
  const auto& cursor = video_.cursor;
  calls.push_back(std::string("give_back(") + (for_child ? "child" : "end") + ") at " +
                  std::to_string(cursor.row) + "," + std::to_string(cursor.column) +
                  (cursor.visible ? " shown" : " hidden") +
                  (cursor.shape.is_underline() ? " underline" : " block") +
                  (speaker.running() ? " tones running" : ""));
}

std::optional<platform::CursorReport> FakePlatform::take_back() {
  calls.push_back("take_back");
  teletype_mode = true;
  return cursor_after_child;
}

int FakePlatform::run(const std::string& program, const std::vector<std::string>& arguments) {
  runs.push_back({program, arguments});
  calls.push_back("run " + program);
  // The hook runs before run_result is read, so it can still choose the result.
  if (during_run) during_run(*this);
  return run_result;
}

std::string FakePlatform::trimmed_row(int row) const {
  std::string text = video_.row_text(row);
  // "AB  " gives 1 + 1, erasing from index 2. For an all-blank row npos + 1 wraps to 0 and the
  // whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace gd::test
