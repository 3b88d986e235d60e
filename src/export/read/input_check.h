// What one reading of an input saw, to tell a second reading of other bytes: the
// bytes' count and a checksum of them, taken piece by piece as they are read.
#pragma once

#include <cstddef>
#include <cstdint>

class input_check {
 public:
  uint64_t most = UINT64_MAX;  // the bytes an earlier reading saw: past them, the input has changed

  // Adds the next piece of the input; false once more bytes have come than most.
  // However the input is cut into pieces, the same bytes give the same sum.
  bool add(const char* piece, size_t size);
  bool same(const input_check& other) const { return bytes_ == other.bytes_ && sum() == other.sum(); }
  uint64_t bytes() const { return bytes_; }

 private:
  static constexpr size_t BLOCK = 32;
  uint64_t sum() const;
  void add_block(const char* block);

  uint64_t bytes_ = 0;
  uint64_t lane_[4] = {1, 2, 3, 4};
  char pending_[BLOCK] = {};  // the bytes after the last whole block
};
