// Open addressing with linear probing; the keys live in one array in the order
// they came, so a slot holds only a key's number, and a probe compares keys.
// Growth, where the size was not known, doubles an array, and the budget pays
// for the old and the new one while both are held.
#include "export/mesh/record_set.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint64_t WORD = sizeof(uint64_t);
constexpr size_t MOST_KEYS = std::numeric_limits<uint32_t>::max() - 1;
}  // namespace

bool record_set::make_slots(size_t count) {
  if (count > std::numeric_limits<uint32_t>::max() || !budget_.take(count * sizeof(uint32_t))) return false;
  std::unique_ptr<uint32_t[], free_deleter> slots(
      static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))));
  if (!slots) {
    budget_.give_back(count * sizeof(uint32_t));
    throw std::bad_alloc();
  }
  const size_t mask = count - 1;
  for (size_t k = 1; k <= size(); ++k) {
    size_t at = size_t(hash(key_at(uint32_t(k))) >> 32) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = uint32_t(k);
  }
  slots_ = std::move(slots);
  budget_.give_back(slot_bytes_);
  slot_bytes_ = count * sizeof(uint32_t);
  slot_count_ = count;
  return true;
}

void record_set::expect(uint64_t keys) {
  if (keys == 0 || keys > MOST_KEYS || slot_count_ != 0) return;
  size_t count = 64;
  while (count < 2 * keys) count *= 2;
  if (!make_slots(count)) return;
  sized_once_ = true;
  // Reserved, not touched: the keys' pages come as keys are added.
  keys_.reserve(size_t(keys) * words_);
}

bool record_set::grow_keys() {
  if (keys_.size() < keys_.capacity()) {
    // Reserved beforehand: pay for the words as they come.
    if (!budget_.take(words_ * WORD)) return false;
    key_bytes_ += words_ * WORD;
    return true;
  }
  const size_t capacity = keys_.empty() ? 64 * words_ : keys_.capacity() * 2;
  const uint64_t before = key_bytes_;
  if (!budget_.take(capacity * WORD)) return false;
  keys_.reserve(capacity);
  budget_.give_back(before);
  key_bytes_ = capacity * WORD;
  sized_once_ = false;  // more keys than told: paid for by the array from here
  return true;
}

record_set::outcome record_set::insert(const uint64_t* key) {
  if (2 * (size() + 1) > slot_count_) make_slots(slot_count_ == 0 ? 64 : 2 * slot_count_);
  if (slot_count_ == 0) return FULL;
  const size_t mask = slot_count_ - 1;
  for (size_t at = first_slot(hash(key));; at = (at + 1) & mask) {
    const uint32_t slot = slots_[at];
    if (slot == 0) {
      if (2 * (size() + 1) > slot_count_ || size() >= MOST_KEYS) return FULL;
      if (!(keys_.size() < keys_.capacity() && !sized_once_) && !grow_keys()) return FULL;
      slots_[at] = uint32_t(size() + 1);
      keys_.insert(keys_.end(), key, key + words_);
      return ADDED;
    }
    const uint64_t* seen = key_at(slot);
    size_t i = 0;
    while (i < words_ && seen[i] == key[i]) ++i;
    if (i == words_) return SEEN;
  }
}

size_t record_set::longest_run() const {
  size_t longest = 0, run = 0;
  for (size_t i = 0; i < slot_count_; ++i) {
    run = slots_[i] != 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

void record_set::clear() {
  std::vector<uint64_t>().swap(keys_);
  slots_.reset();
  slot_count_ = 0;
  sized_once_ = false;
  budget_.give_back(slot_bytes_ + key_bytes_);
  slot_bytes_ = key_bytes_ = 0;
}
