// The duplicate merging's table: which records have been seen, bit for bit,
// within a memory budget shared by every table of the export.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/keyed_hash.h"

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
// each distinct key once and an open-addressed table of 64-bit slots at most half
// full: 8 * words bytes per key plus 16 to 32 bytes of table, and never more
// than its budget gives, growth included.
class record_set {
 public:
  enum outcome { ADDED, SEEN, FULL };

  record_set(size_t words, merge_budget& budget, const hash_key& key)
      : words_(words), budget_(budget), key_(key) {}
  ~record_set() { clear(); }
  record_set(const record_set&) = delete;
  record_set& operator=(const record_set&) = delete;

  // Adds key (words 64-bit words): ADDED, SEEN when an equal key was added
  // before, or FULL when it is new but the budget has no room for it.
  outcome insert(const uint64_t* key);
  // Asks for the table's memory where key will be looked for, some keys ahead
  // of its insert: the table is larger than the caches, and this hides the wait.
  void prefetch(const uint64_t* key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[place(hash(key))]);
  }
  size_t size() const { return keys_.size() / words_; }
  // The most slots taken one after another: what a miss may have to read.
  size_t longest_run() const;
  // Empties the set and gives its memory back, to the system and the budget.
  void clear();

 private:
  uint64_t hash(const uint64_t* key) const { return keyed_hash(key_, key, words_); }
  // A key's first slot, from the half of its hash that its slot keeps, so that a
  // larger table places its keys again without reading them.
  size_t place(uint64_t hash) const { return size_t(hash >> 32) & (slots_.size() - 1); }
  bool grow_slots();
  bool grow_keys();

  size_t words_;
  merge_budget& budget_;
  hash_key key_;
  std::vector<uint64_t> keys_;
  // 0: empty; otherwise the key's number plus 1 in the low half and the high
  // half of its hash above, so most probes that miss never read a key.
  std::vector<uint64_t> slots_;
  uint64_t charged_ = 0;  // bytes taken from the budget for the two arrays
};
