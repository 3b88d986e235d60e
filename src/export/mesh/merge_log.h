// The numbers of the records a counting pass merged, for a writing pass that
// reads the text again and must merge the same ones without the table: the gaps
// between them, a byte or two each, in blocks paid for from the merge budget
// (from the part it keeps back for them, too), so that what the merging keeps
// stays within it whatever the number of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "export/mesh/record_set.h"

class merge_log {
 public:
  explicit merge_log(merge_budget& budget) : budget_(budget) {}
  ~merge_log() { clear(); }
  merge_log(const merge_log&) = delete;
  merge_log& operator=(const merge_log&) = delete;

  // Adds record number, higher than any added since clear(); false, adding
  // nothing, when the budget has no room for it.
  bool add(uint64_t number) {
    if (used_ + MOST_BYTES > BLOCK && !add_block()) return false;
    uint8_t* const block = blocks_.back().get();
    uint8_t* at = block + used_;
    // A gap is at least 1, so a block's first unused byte, 0, ends it.
    uint64_t gap = number + 1 - next_;
    for (; gap >= 0x80; gap >>= 7) *at++ = uint8_t(gap | 0x80);
    *at++ = uint8_t(gap);
    used_ = size_t(at - block);
    next_ = number + 1;
    return true;
  }
  // Starts the questions over, from the first record.
  void rewind() {
    block_ = 0;
    read_ = 0;
    next_merged_ = UINT64_MAX;
    last_ = 0;
    advance();
  }
  // Whether record number was added; asked in increasing order after rewind().
  bool merged(uint64_t number) {
    if (number != next_merged_) return false;
    advance();
    return true;
  }
  void clear() {
    std::vector<std::unique_ptr<uint8_t[]>>().swap(blocks_);
    budget_.give_back(bytes_);
    bytes_ = 0;
    used_ = BLOCK;
    next_ = 0;
  }

 private:
  static constexpr size_t BLOCK = 4096, MOST_BYTES = 10;  // a 64-bit gap in sevens

  bool add_block() {
    if (!budget_.take(BLOCK, true)) return false;
    blocks_.emplace_back(new uint8_t[BLOCK]());
    bytes_ += BLOCK;
    used_ = 0;
    return true;
  }
  // Reads the next number, or none (UINT64_MAX) at the end.
  void advance() {
    while (block_ < blocks_.size() && (read_ == BLOCK || blocks_[block_][read_] == 0)) {
      ++block_;
      read_ = 0;
    }
    if (block_ == blocks_.size()) {
      next_merged_ = UINT64_MAX;
      return;
    }
    const uint8_t* block = blocks_[block_].get();
    uint64_t gap = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t byte = block[read_++];
      gap |= uint64_t(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    last_ += gap;
    next_merged_ = last_ - 1;
  }

  merge_budget& budget_;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  uint64_t bytes_ = 0;   // taken from the budget
  size_t used_ = BLOCK;  // of the last block
  uint64_t next_ = 0;    // one past the last number added
  size_t block_ = 0, read_ = 0;
  uint64_t last_ = 0, next_merged_ = UINT64_MAX;  // one past the last number read, and that number
};
