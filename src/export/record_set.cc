// Open addressing with linear probing; the keys live in one array in the order
// they came, so the table holds only their numbers and a part of their hashes.
#include "export/record_set.h"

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
  std::vector<uint64_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
  slots.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const uint64_t slot : slots) {
    if (slot == 0) continue;
    size_t at = place(slot);
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

bool record_set::insert(const uint64_t* key) {
  if (2 * (size() + 1) > slots_.size()) grow();
  const uint64_t h = hash(key);
  const uint64_t tag = h & 0xFFFFFFFF00000000ull;
  const size_t mask = slots_.size() - 1;
  for (size_t at = place(h);; at = (at + 1) & mask) {
    const uint64_t slot = slots_[at];
    if (slot == 0) {
      slots_[at] = tag | (size() + 1);
      keys_.insert(keys_.end(), key, key + words_);
      return true;
    }
    if ((slot & 0xFFFFFFFF00000000ull) != tag) continue;
    const uint64_t* seen = &keys_[(size_t(uint32_t(slot)) - 1) * words_];
    size_t i = 0;
    while (i < words_ && seen[i] == key[i]) ++i;
    if (i == words_) return false;
  }
}

void record_set::clear() {
  std::vector<uint64_t>().swap(keys_);
  std::vector<uint64_t>().swap(slots_);
}
