// Open addressing with linear probing; the keys live in one array in the order
// they came, so the table holds only their numbers and a part of their hashes.
// Each array grows by doubling, and the budget pays for the old and the new one
// while both are held.
#include "export/record_set.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint64_t WORD = sizeof(uint64_t);
}

bool record_set::grow_slots() {
  const size_t count = slots_.empty() ? 64 : slots_.size() * 2;
  if (count > std::numeric_limits<uint32_t>::max() || !budget_.take(count * WORD)) return false;
  std::vector<uint64_t> slots(count, 0);
  slots.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const uint64_t slot : slots) {
    if (slot == 0) continue;
    size_t at = place(slot);
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
  budget_.give_back(slots.size() * WORD);
  charged_ += (count - slots.size()) * WORD;
  return true;
}

bool record_set::grow_keys() {
  const size_t capacity = keys_.empty() ? 64 * words_ : keys_.capacity() * 2;
  if (!budget_.take(capacity * WORD)) return false;
  const size_t before = keys_.capacity();
  keys_.reserve(capacity);
  budget_.give_back(before * WORD);
  charged_ += (keys_.capacity() - before) * WORD;
  return true;
}

record_set::outcome record_set::insert(const uint64_t* key) {
  if (2 * (size() + 1) > slots_.size() && !grow_slots()) {
    // Full: keys seen before are still found.
    if (slots_.empty()) return FULL;
  }
  const uint64_t h = hash(key);
  const uint64_t tag = h & 0xFFFFFFFF00000000ull;
  const size_t mask = slots_.size() - 1;
  for (size_t at = place(h);; at = (at + 1) & mask) {
    const uint64_t slot = slots_[at];
    if (slot == 0) {
      if (2 * (size() + 1) > slots_.size()) return FULL;
      if (keys_.size() + words_ > keys_.capacity() && !grow_keys()) return FULL;
      slots_[at] = tag | (size() + 1);
      keys_.insert(keys_.end(), key, key + words_);
      return ADDED;
    }
    if ((slot & 0xFFFFFFFF00000000ull) != tag) continue;
    const uint64_t* seen = &keys_[(size_t(uint32_t(slot)) - 1) * words_];
    size_t i = 0;
    while (i < words_ && seen[i] == key[i]) ++i;
    if (i == words_) return SEEN;
  }
}

size_t record_set::longest_run() const {
  size_t longest = 0, run = 0;
  for (const uint64_t slot : slots_) {
    run = slot != 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

void record_set::clear() {
  std::vector<uint64_t>().swap(keys_);
  std::vector<uint64_t>().swap(slots_);
  budget_.give_back(charged_);
  charged_ = 0;
}
