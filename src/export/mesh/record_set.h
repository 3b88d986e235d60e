// The duplicate merging's table: which records have been seen, bit for bit,
// within a memory budget shared by every table of the export.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "export/mesh/keyed_hash.h"

// The bytes the tables of one export may hold together; a table that would pass
// it stops taking new keys, and the records it cannot hold go on unmerged.
class merge_budget {
 public:
  explicit merge_budget(uint64_t bytes) : whole_(bytes), left_(bytes) {}
  // Takes bytes from the budget; false, taking nothing, when too few are left
  // (beyond the part kept back, unless reserved may use it).
  bool take(uint64_t bytes, bool reserved = false) {
    const uint64_t kept = reserved ? 0 : kept_back_.load();
    uint64_t left = left_.load();
    do {
      if (left < bytes || left - bytes < kept) return false;
    } while (!left_.compare_exchange_weak(left, left - bytes));
    return true;
  }
  void give_back(uint64_t bytes) { left_ += bytes; }
  uint64_t left() const { return left_.load(); }
  // From now on, keeps a part of the whole back for take(bytes, true) alone.
  void keep_back(uint64_t part_of_whole) { kept_back_ = whole_ / part_of_whole; }

 private:
  const uint64_t whole_;
  std::atomic<uint64_t> left_, kept_back_{0};
};

// A set of keys of a fixed number of 64-bit words, compared bit for bit. It holds
// each distinct key once, in the order they came, in blocks that are never moved
// (8 * words bytes per key), and an open-addressed table of 32-bit key numbers at
// most half full (8 to 16 bytes per key). A table told beforehand how many keys
// it may see makes its slots at that size with its first key, but never more
// than a growing table would reach in the budget left, so that it never grows
// them; one that is not, or is given more, doubles them as it fills; one that is
// given no key takes nothing. Every byte it holds, slots and blocks and growth,
// is taken from the budget first.
class record_set {
 public:
  enum outcome { ADDED, SEEN, FULL };

  record_set(size_t words, merge_budget& budget, const hash_key& key)
      : words_(words), budget_(budget), key_(key) {}
  ~record_set() { clear(); }
  record_set(const record_set&) = delete;
  record_set& operator=(const record_set&) = delete;

  // The most keys the table may see: its first insert makes the slots for them.
  void expect(uint64_t keys) { expected_ = keys; }
  // The bytes a table of words-word keys told keys holds once it has them all
  // (UINT64_MAX for more than a table holds).
  static uint64_t bytes_told(size_t words, uint64_t keys);
  // Adds key (words 64-bit words): ADDED, SEEN when an equal key was added
  // before, or FULL when it is new but the budget has no room for it.
  outcome insert(const uint64_t* key);
  // Asks for the table's memory where key will be looked for, some keys ahead
  // of its insert: the table is larger than the caches, and this hides the wait.
  void prefetch(const uint64_t* key) const {
    if (slot_count_ != 0) __builtin_prefetch(&slots_[first_slot(hash(key))]);
  }
  size_t size() const { return size_; }
  size_t slot_count() const { return slot_count_; }
  // The most slots taken one after another: what a miss may have to read.
  size_t longest_run() const;
  // Empties the set and gives its memory back, to the system and the budget.
  // What it was told to expect holds for the next keys too.
  void clear();

 private:
  struct free_deleter {
    void operator()(uint32_t* p) const { std::free(p); }
  };
  // The blocks of keys: the first of FIRST_BLOCK keys, each next one twice as
  // large up to LARGEST_BLOCK, then all of that size. A small budget still
  // takes a few keys; a large table's blocks are few enough for the caches.
  static constexpr size_t FIRST_BLOCK = 64, LARGEST_BLOCK = 4096;
  static constexpr size_t GROWING_BLOCKS = 7, KEYS_IN_GROWING = FIRST_BLOCK * ((1u << GROWING_BLOCKS) - 1);
  static size_t block_keys(size_t block) {
    return block < GROWING_BLOCKS ? FIRST_BLOCK << block : LARGEST_BLOCK;
  }

  uint64_t hash(const uint64_t* key) const { return keyed_hash(key_, key, words_); }
  size_t first_slot(uint64_t hash) const { return size_t(hash >> 32) & (slot_count_ - 1); }
  bool make_slots(size_t count);
  bool add_block();
  static uint64_t bytes_for_keys(size_t words, size_t keys);
  // The most slots a table that grows from the fewest reaches with left bytes.
  size_t most_slots_growing(uint64_t left) const;
  // The key numbered number, from 0.
  uint64_t* key_at(size_t number) const {
    if (number < KEYS_IN_GROWING) {
      const size_t block = size_t(63 - __builtin_clzll(uint64_t(number / FIRST_BLOCK + 1)));
      return blocks_[block].get() + (number - FIRST_BLOCK * ((size_t(1) << block) - 1)) * words_;
    }
    const size_t past = number - KEYS_IN_GROWING;
    return blocks_[GROWING_BLOCKS + past / LARGEST_BLOCK].get() + (past % LARGEST_BLOCK) * words_;
  }

  size_t words_;
  merge_budget& budget_;
  hash_key key_;
  uint64_t expected_ = 0;
  std::vector<std::unique_ptr<uint64_t[]>> blocks_;
  size_t size_ = 0, room_ = 0;  // keys held, and the keys the blocks hold room for
  // 0: empty; otherwise the key's number plus 1. Zeroed by the system, so a
  // large table costs only the pages its keys land on.
  std::unique_ptr<uint32_t[], free_deleter> slots_;
  size_t slot_count_ = 0;
  uint64_t slot_bytes_ = 0, key_bytes_ = 0;  // taken from the budget
};
