// Four lanes of a multiply and rotate over 32-byte blocks, the last part block
// and the length folded in at the end: a few cycles per block, far below the
// cost of reading the text, and no file a user rewrites by chance keeps its sum.
#include "export/read/input_check.h"

#include <cstring>

namespace {

uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

uint64_t mixed(uint64_t lane, uint64_t word) {
  return rotl((lane ^ word) * 0x9E3779B97F4A7C15u, 29) * 0xBF58476D1CE4E5B9u;
}

}  // namespace

void input_check::add_block(const char* block) {
  uint64_t words[4];
  std::memcpy(words, block, sizeof words);
  for (int i = 0; i < 4; ++i) lane_[i] = mixed(lane_[i], words[i]);
}

bool input_check::add(const char* piece, size_t size) {
  size_t pending = size_t(bytes_ % BLOCK);
  bytes_ += size;
  if (pending != 0) {
    const size_t taken = size < BLOCK - pending ? size : BLOCK - pending;
    std::memcpy(pending_ + pending, piece, taken);
    piece += taken;
    size -= taken;
    pending += taken;
    if (pending < BLOCK) return bytes_ <= most;
    add_block(pending_);
  }
  for (; size >= BLOCK; piece += BLOCK, size -= BLOCK) add_block(piece);
  std::memcpy(pending_, piece, size);
  return bytes_ <= most;
}

uint64_t input_check::sum() const {
  char last[BLOCK] = {};
  std::memcpy(last, pending_, size_t(bytes_ % BLOCK));
  input_check end = *this;
  end.add_block(last);
  return mixed(mixed(end.lane_[0], end.lane_[1]) ^ rotl(mixed(end.lane_[2], end.lane_[3]), 17), bytes_);
}
