/*
 * Moves arrived keys through the hook into a bounded buffer, from which they are peeked at or
 * taken in order.
 */
#include "console/pc/key_buffer.h"

namespace gd::pc {

void KeyBuffer::deliver() {
  // Asked anew for each key, since the hook's handling of one can make a check due and hold back
  // the rest.
  while (can_deliver()) {
    const KeyEvent event = arrived_.front();
    arrived_.pop_front();
    if (hook_ != nullptr && hook_->consume(event)) continue;
    // A full buffer loses the key, as a PC's does.
    if (event.release || !event.buffered || buffer_.size() >= capacity_) continue;
    buffer_.push_back(*event.buffered);
  }
}

std::optional<PcKey> KeyBuffer::peek() const {
  if (buffer_.empty()) return std::nullopt;
  return buffer_.front();
}

std::optional<PcKey> KeyBuffer::take() {
  if (buffer_.empty()) return std::nullopt;
  const PcKey key = buffer_.front();
  buffer_.pop_front();
  return key;
}

void KeyBuffer::discard() {
  arrived_.clear();
  buffer_.clear();
}

}  // namespace gd::pc
