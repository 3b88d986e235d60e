// Open addressing with linear probing; the keys live in one array in the order
// they came, so the table holds only their numbers.
#include "export/record_set.h"

#include <algorithm>
#include <cstring>

uint64_t record_set::hash(const uint64_t* key) const {
  uint64_t h = 0x9E3779B97F4A7C15ull * (words_ + 1);
  for (size_t i = 0; i < words_; ++i) {
    h = (h ^ key[i]) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

void record_set::grow() {
  std::vector<uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (size_t number = 0; number < size(); ++number) {
    size_t at = size_t(hash(&keys_[number * words_])) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = uint32_t(number + 1);
  }
  slots_.swap(slots);
}

bool record_set::insert(const uint64_t* key) {
  if (2 * (size() + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t at = size_t(hash(key)) & mask;; at = (at + 1) & mask) {
    const uint32_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] = uint32_t(size() + 1);
      keys_.insert(keys_.end(), key, key + words_);
      return true;
    }
    if (std::memcmp(&keys_[size_t(slot - 1) * words_], key, words_ * sizeof(uint64_t)) == 0) return false;
  }
}

void record_set::clear() {
  keys_.clear();
  std::fill(slots_.begin(), slots_.end(), 0u);
}
