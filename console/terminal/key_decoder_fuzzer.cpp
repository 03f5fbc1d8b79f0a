// Fuzz target for the key decoder. For any bytes:
//   - fed whole or in pieces of any size, they give the same events;
//   - the decoder never holds more than one escape sequence's worth of bytes;
//   - after the time-out nothing is held, and the next key decodes on its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace {

using gd::pc::KeyEvent;
using gd::pc::PcKey;
using gd::terminal::Decoded;
using gd::terminal::KeyDecoder;

// The decoder holds at most one escape sequence of 64 bytes, behind at most one prefix byte.
constexpr std::size_t kMaxSequence = 64;

void require(bool condition) {
  if (!condition) std::abort();
}

// Piece sizes from 1 to 16, drawn from a small generator seeded by the input itself, so that a
// crash reproduces from the input alone.
class Pieces {
 public:
  explicit Pieces(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) state_ = state_ * 31 + byte;
  }
  std::size_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return 1 + static_cast<std::size_t>((state_ >> 33) % 16);
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

std::vector<Decoded> decode_whole(std::span<const std::uint8_t> bytes) {
  KeyDecoder decoder;
  std::vector<Decoded> out;
  decoder.feed(bytes, out);
  if (decoder.pending()) decoder.expire(out);
  require(!decoder.pending());
  return out;
}

std::vector<Decoded> decode_in_pieces(std::span<const std::uint8_t> bytes) {
  KeyDecoder decoder;
  std::vector<Decoded> out;
  Pieces pieces(bytes);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t size = std::min(pieces.next(), bytes.size() - at);
    decoder.feed(bytes.subspan(at, size), out);
    at += size;
  }
  if (decoder.pending()) decoder.expire(out);
  require(!decoder.pending());
  return out;
}

// Every held sequence starts with ESC or a UTF-8 lead byte, and holds no other such byte except
// right after its first (ESC ESC [, ESC and a UTF-8 character). So, fed one byte at a time, the
// decoder must never stay pending for more than kMaxSequence bytes counted from the last such
// byte: a sequence that never ends must not be held without bound.
bool starts_a_sequence(std::uint8_t byte) { return byte == 0x1B || (byte >= 0xC2 && byte <= 0xF4); }

void check_held_bound(std::span<const std::uint8_t> bytes) {
  KeyDecoder decoder;
  std::vector<Decoded> out;
  std::size_t since_start = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    decoder.feed(bytes.subspan(at, 1), out);
    since_start = starts_a_sequence(bytes[at]) ? 1 : since_start + 1;
    if (decoder.pending()) require(since_start <= kMaxSequence);
  }
}

// Time-outs at arbitrary points: each one leaves nothing held, and an Up arrow fed right after
// decodes to exactly the Up key.
void check_timeouts(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kUp[] = {0x1B, '[', 'A'};
  KeyDecoder decoder;
  std::vector<Decoded> out;
  Pieces pieces(bytes);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t size = std::min(pieces.next(), bytes.size() - at);
    decoder.feed(bytes.subspan(at, size), out);
    at += size;
    if (pieces.next() % 4 != 0) continue;
    decoder.expire(out);
    require(!decoder.pending());
    std::vector<Decoded> up;
    decoder.feed(kUp, up);
    require(up.size() == 1);
    const auto* event = std::get_if<KeyEvent>(&up.front());
    require(event != nullptr && event->buffered == PcKey{0, 0x48});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  require(decode_whole(bytes) == decode_in_pieces(bytes));
  check_held_bound(bytes);
  check_timeouts(bytes);
  return 0;
}
