// The keyboard buffer and the keys on their way to it. The terminal hands over keys in bursts
// (a paste, keys typed ahead, a fast typist over a slow link); on a PC each of them is a press
// of its own, and the interruption check runs between two presses. So a key that leaves an
// event for the check holds back the keys behind it until the check has run: a key that ends
// a pause is taken as the pause's end, not as a typed key, and no key after a Break reaches
// the buffer.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "console/pc/keys.h"

namespace gd::pc {

class KeyBuffer {
 public:
  explicit KeyBuffer(std::size_t capacity) : capacity_(capacity) {}

  void set_hook(KeyHook* hook) { hook_ = hook; }
  // A key press or release as it came, behind those not yet delivered.
  void arrive(const KeyEvent& event) { arrived_.push_back(event); }
  // Passes the arrived keys through the hook into the buffer, one at a time, until one leaves
  // an event for the interruption check.
  void deliver();
  // Whether `deliver` would move a key on now.
  bool can_deliver() const { return !arrived_.empty() && !held_back(); }

  std::optional<PcKey> peek() const;
  std::optional<PcKey> take();
  // Empties the buffer and drops the keys on their way, as a keyboard flush does.
  void discard();

 private:
  bool held_back() const { return hook_ != nullptr && hook_->check_due(); }

  std::size_t capacity_;
  KeyHook* hook_ = nullptr;
  std::deque<KeyEvent> arrived_;
  std::deque<PcKey> buffer_;
};

}  // namespace gd::pc
