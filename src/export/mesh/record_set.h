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
  explicit merge_budget(uint64_t bytes) : left_(bytes) {}
  // Takes bytes from the budget; false, taking nothing, when too few are left.
  bool take(uint64_t bytes) {
    uint64_t left = left_.load();
    do {
      if (left < bytes) return false;
    } while (!left_.compare_exchange_weak(left, left - bytes));
    return true;
  }
  void give_back(uint64_t bytes) { left_ += bytes; }

 private:
  std::atomic<uint64_t> left_;
};

// A set of keys of a fixed number of 64-bit words, compared bit for bit. It holds
// each distinct key once, in the order they came, and an open-addressed table of
// 32-bit key numbers at most half full: 8 * words bytes per key plus 8 to 16
// bytes of table. A table told beforehand how many keys it may see is made
// once, at that size; one that is not doubles as it fills. It never holds more
// than its budget gives, growth included.
class record_set {
 public:
  enum outcome { ADDED, SEEN, FULL };

  record_set(size_t words, merge_budget& budget, const hash_key& key)
      : words_(words), budget_(budget), key_(key) {}
  ~record_set() { clear(); }
  record_set(const record_set&) = delete;
  record_set& operator=(const record_set&) = delete;

  // Makes the table for at most keys keys at once, where the budget allows, so
  // that it never grows; its pages are the system's until a key lands on them.
  void expect(uint64_t keys);
  // Adds key (words 64-bit words): ADDED, SEEN when an equal key was added
  // before, or FULL when it is new but the budget has no room for it.
  outcome insert(const uint64_t* key);
  // Asks for the table's memory where key will be looked for, some keys ahead
  // of its insert: the table is larger than the caches, and this hides the wait.
  void prefetch(const uint64_t* key) const {
    if (slot_count_ != 0) __builtin_prefetch(&slots_[first_slot(hash(key))]);
  }
  size_t size() const { return keys_.size() / words_; }
  // The most slots taken one after another: what a miss may have to read.
  size_t longest_run() const;
  // Empties the set and gives its memory back, to the system and the budget.
  void clear();

 private:
  struct free_deleter {
    void operator()(uint32_t* p) const { std::free(p); }
  };
  uint64_t hash(const uint64_t* key) const { return keyed_hash(key_, key, words_); }
  size_t first_slot(uint64_t hash) const { return size_t(hash >> 32) & (slot_count_ - 1); }
  bool make_slots(size_t count);
  bool grow_keys();
  const uint64_t* key_at(uint32_t slot) const { return &keys_[(size_t(slot) - 1) * words_]; }

  size_t words_;
  merge_budget& budget_;
  hash_key key_;
  std::vector<uint64_t> keys_;
  // 0: empty; otherwise the key's number plus 1. Zeroed by the system, so a
  // large table costs only the pages its keys land on.
  std::unique_ptr<uint32_t[], free_deleter> slots_;
  size_t slot_count_ = 0;
  bool sized_once_ = false;
  uint64_t slot_bytes_ = 0, key_bytes_ = 0;  // taken from the budget
};
