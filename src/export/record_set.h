// The duplicate merging's table: which records have been seen, bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of keys of a fixed number of 64-bit words, compared bit for bit. It holds
// each distinct key once and an open-addressed table of 64-bit slots at most half
// full: 8 * words bytes per key plus 16 to 32 bytes of table, and at most as much
// again while an array doubles.
class record_set {
 public:
  explicit record_set(size_t words) : words_(words) {}

  // Adds key (words 64-bit words); false when an equal key was added before.
  bool insert(const uint64_t* key);
  // Asks for the table's memory where key will be looked for, some keys ahead
  // of its insert: the table is larger than the caches, and this hides the wait.
  void prefetch(const uint64_t* key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[place(hash(key))]);
  }
  size_t size() const { return keys_.size() / words_; }
  // Empties the set and gives its memory back.
  void clear();

 private:
  uint64_t hash(const uint64_t* key) const;
  // A key's first slot, from the half of its hash that its slot keeps, so that a
  // larger table places its keys again without reading them.
  size_t place(uint64_t hash) const { return size_t(hash >> 32) & (slots_.size() - 1); }
  void grow();

  size_t words_;
  std::vector<uint64_t> keys_;
  // 0: empty; otherwise the key's number plus 1 in the low half and the high
  // half of its hash above, so most probes that miss never read a key.
  std::vector<uint64_t> slots_;
};
