// Open addressing with linear probing; the keys live in blocks in the order they
// came, so a slot holds only a key's number, and a probe compares keys. Growth
// doubles the slots, and the budget pays for the old and the new ones while both
// are held; the keys' blocks are never moved, so they grow by a block at a time.
#include "export/mesh/record_set.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint64_t WORD = sizeof(uint64_t);
constexpr size_t MOST_KEYS = std::numeric_limits<uint32_t>::max() - 1;
constexpr size_t FEWEST_SLOTS = 64;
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
  for (size_t k = 0; k < size_; ++k) {
    size_t at = size_t(hash(key_at(k)) >> 32) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = uint32_t(k + 1);
  }
  slots_ = std::move(slots);
  budget_.give_back(slot_bytes_);
  slot_bytes_ = count * sizeof(uint32_t);
  slot_count_ = count;
  return true;
}

bool record_set::add_block() {
  const size_t keys = block_keys(blocks_.size());
  const uint64_t bytes = keys * words_ * WORD;
  if (!budget_.take(bytes)) return false;
  blocks_.emplace_back(new uint64_t[keys * words_]);
  key_bytes_ += bytes;
  room_ += keys;
  return true;
}

uint64_t record_set::bytes_for_keys(size_t words, size_t keys) {
  size_t room = 0;
  for (size_t block = 0; room < keys; ++block) room += block_keys(block);
  return room * words * WORD;
}

uint64_t record_set::bytes_told(size_t words, uint64_t keys) {
  if (keys > MOST_KEYS) return UINT64_MAX;
  size_t count = FEWEST_SLOTS;
  while (count < 2 * keys) count *= 2;
  return bytes_for_keys(words, size_t(keys)) + count * sizeof(uint32_t);
}

size_t record_set::most_slots_growing(uint64_t left) const {
  // Growing from count slots holds the keys of a half-full table, the old
  // slots and the new ones at once.
  size_t count = FEWEST_SLOTS;
  while (count <= MOST_KEYS / 2 && bytes_for_keys(words_, count / 2) + 12 * uint64_t(count) <= left)
    count *= 2;
  return count;
}

record_set::outcome record_set::insert(const uint64_t* key) {
  if (slot_count_ == 0) {
    // The first key: slots for all that are expected, but never more than a
    // table that grows from the fewest would reach in the budget left, so that
    // a table told too much merges no less than one told nothing.
    const size_t most = most_slots_growing(budget_.left());
    size_t count = FEWEST_SLOTS;
    while (count < 2 * std::min<uint64_t>(expected_, MOST_KEYS) && count < most) count *= 2;
    if (!make_slots(count) && (count == FEWEST_SLOTS || !make_slots(FEWEST_SLOTS))) return FULL;
  } else if (2 * (size_ + 1) > slot_count_) {
    make_slots(2 * slot_count_);
  }
  const size_t mask = slot_count_ - 1;
  for (size_t at = first_slot(hash(key));; at = (at + 1) & mask) {
    const uint32_t slot = slots_[at];
    if (slot == 0) {
      if (2 * (size_ + 1) > slot_count_ || size_ >= MOST_KEYS) return FULL;
      if (size_ == room_ && !add_block()) return FULL;
      std::copy(key, key + words_, key_at(size_));
      slots_[at] = uint32_t(++size_);
      return ADDED;
    }
    const uint64_t* seen = key_at(slot - 1);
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
  std::vector<std::unique_ptr<uint64_t[]>>().swap(blocks_);
  slots_.reset();
  slot_count_ = size_ = room_ = 0;
  budget_.give_back(slot_bytes_ + key_bytes_);
  slot_bytes_ = key_bytes_ = 0;
}
