// The duplicate table: exact keys, a hash no file can aim at, and a budget it
// never passes.
#include "export/mesh/record_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "export/mesh/merge_log.h"

namespace {

TEST(KeyedHashTest, IsSipHashOnTheReferenceVectors) {
  // The reference key 00 01 .. 0f and messages 00 01 .. of 0 and 8 bytes, in
  // the 2-4 rounds the reference vectors are given for.
  const hash_key key{0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull};
  const uint64_t message = 0x0706050403020100ull;
  EXPECT_EQ((keyed_hash<2, 4>(key, &message, 0)), 0x726FDB47DD0E0E31ull);
  EXPECT_EQ((keyed_hash<2, 4>(key, &message, 1)), 0x93F5F5799A932462ull);
}

// The unkeyed mixer the table once used, and keys for it solved to share one
// slot: its steps are invertible, so a last word can be chosen for any hash.
uint64_t inverse_of_odd(uint64_t a) {
  uint64_t x = a;
  for (int i = 0; i < 6; ++i) x *= 2 - a * x;
  return x;
}
uint64_t undo_xorshift(uint64_t y, int shift) {
  uint64_t x = y;
  for (int i = 0; i < 64 / shift + 1; ++i) x = y ^ (x >> shift);
  return x;
}
std::vector<uint64_t> keys_for_one_slot_of_the_unkeyed_mixer(size_t count) {
  const uint64_t M = 0xFF51AFD7ED558CCDull, F = 0xC4CEB9FE1A85EC53ull;
  const uint64_t first[3] = {1, 2, 3};
  uint64_t h = 0x9E3779B97F4A7C15ull * 5;
  for (const uint64_t word : first) {
    h = (h ^ word) * M;
    h ^= h >> 32;
  }
  std::vector<uint64_t> keys;
  for (size_t i = 0; i < count; ++i) {
    // The same top half, the slot's; the low half tells the keys apart.
    const uint64_t wanted = 0x1234567800000000ull | (i + 1);
    uint64_t g = undo_xorshift(wanted, 29) * inverse_of_odd(F);
    g = undo_xorshift(g, 32) * inverse_of_odd(M);
    keys.insert(keys.end(), {first[0], first[1], first[2], g ^ h});
  }
  return keys;
}

// The longest run of taken slots decides the cost of a miss.
TEST(RecordSetTest, KeysAimedAtOneSlotSpreadOverTheTable) {
  const size_t count = 100000;
  const std::vector<uint64_t> keys = keys_for_one_slot_of_the_unkeyed_mixer(count);
  merge_budget budget(uint64_t(1) << 30);
  record_set set(4, budget, random_hash_key());
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(set.insert(&keys[4 * i]), record_set::ADDED) << i;
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(set.insert(&keys[4 * i]), record_set::SEEN) << i;
  EXPECT_EQ(set.size(), count);
  EXPECT_LT(set.longest_run(), 200u);
}

TEST(RecordSetTest, TheBudgetBoundsTheTablesAndSeenKeysAreStillFound) {
  merge_budget budget(64 * 1024);
  const hash_key key = random_hash_key();
  record_set spheres(4, budget, key), plates(13, budget, key);
  std::vector<uint64_t> word(13);
  size_t added = 0;
  for (uint64_t i = 0; i < 10000; ++i) {
    word[0] = i;
    const record_set::outcome outcome = spheres.insert(word.data());
    if (outcome == record_set::FULL) break;
    ASSERT_EQ(outcome, record_set::ADDED);
    ++added;
  }
  ASSERT_GT(added, 100u);
  ASSERT_LT(added, 10000u);
  word[0] = 0;
  EXPECT_EQ(spheres.insert(word.data()), record_set::SEEN);
  word[0] = 20000;
  EXPECT_EQ(spheres.insert(word.data()), record_set::FULL);
  // The other table of the same budget takes only what is left, until the
  // first gives its memory back.
  size_t plates_added = 0;
  for (word[0] = 0; plates.insert(word.data()) == record_set::ADDED; ++word[0]) ++plates_added;
  EXPECT_LT(plates_added, added);
  spheres.clear();
  EXPECT_EQ(plates.insert(word.data()), record_set::ADDED);
  EXPECT_EQ(plates.insert(word.data()), record_set::SEEN);
}

TEST(MergeBudgetTest, ARequestForExactlyWhatIsLeftIsTaken) {
  merge_budget budget(1000);
  EXPECT_FALSE(budget.take(1001));
  EXPECT_TRUE(budget.take(400));
  EXPECT_TRUE(budget.take(600));
  EXPECT_EQ(budget.left(), 0u);
  EXPECT_FALSE(budget.take(1));
  EXPECT_TRUE(budget.take(0));
  budget.give_back(1000);
  EXPECT_TRUE(budget.take(1000));
  // A part kept back is for the reserved takes alone.
  budget.give_back(1000);
  budget.keep_back(8);
  EXPECT_FALSE(budget.take(876));
  EXPECT_TRUE(budget.take(875));
  EXPECT_FALSE(budget.take(1));
  EXPECT_TRUE(budget.take(125, true));
  EXPECT_EQ(budget.left(), 0u);
}

// What a set holds is paid for: its keys, and its slots, of which at most half
// are taken; given back whole when it is cleared.
TEST(RecordSetTest, TheBudgetPaysForTheSlotsAndTheKeysAndGetsThemBack) {
  const uint64_t whole = uint64_t(1) << 30;
  const hash_key key = random_hash_key();
  for (const uint64_t expected : {uint64_t(0), uint64_t(5000), uint64_t(100000)}) {
    SCOPED_TRACE(expected);
    merge_budget budget(whole);
    record_set set(3, budget, key);
    set.expect(expected);
    std::vector<uint64_t> word(3);
    for (uint64_t i = 0; i < 5000; ++i) {
      word[1] = i;
      ASSERT_EQ(set.insert(word.data()), record_set::ADDED);
    }
    EXPECT_GE(set.slot_count(), 2 * set.size());
    EXPECT_GE(whole - budget.left(), set.size() * 3 * 8 + set.slot_count() * 4);
    set.clear();
    EXPECT_EQ(budget.left(), whole);
  }
}

TEST(RecordSetTest, ATableToldWhatToExpectMakesItsSlotsOnceWithItsFirstKeyAndNotBefore) {
  merge_budget budget(uint64_t(1) << 30);
  const hash_key key = random_hash_key();
  record_set told(4, budget, key), empty(13, budget, key);
  told.expect(20000);
  empty.expect(20000);
  EXPECT_EQ(budget.left(), uint64_t(1) << 30);  // nothing before a key comes
  std::vector<uint64_t> word(4);
  ASSERT_EQ(told.insert(word.data()), record_set::ADDED);
  const size_t slots = told.slot_count();
  EXPECT_GE(slots, 40000u);
  for (word[0] = 1; word[0] < 20000; ++word[0]) ASSERT_EQ(told.insert(word.data()), record_set::ADDED);
  EXPECT_EQ(told.slot_count(), slots);
  EXPECT_EQ(empty.slot_count(), 0u);
}

// A table told to expect more than the budget holds, or far more than it is
// given, merges at least what a table told nothing merges.
TEST(RecordSetTest, ATableToldTooMuchTakesAsManyKeysAsOneToldNothing) {
  const hash_key key = random_hash_key();
  for (const uint64_t budget_bytes : {uint64_t(64) << 10, uint64_t(300) << 10, uint64_t(2) << 20}) {
    size_t told_nothing = 0;
    for (const uint64_t expected : {uint64_t(0), uint64_t(50000000), uint64_t(200000), uint64_t(100000),
                                    uint64_t(30000), uint64_t(10000)}) {
      merge_budget budget(budget_bytes);
      record_set set(2, budget, key);
      set.expect(expected);
      std::vector<uint64_t> word(2);
      for (word[0] = 0; word[0] < 1000000 && set.insert(word.data()) == record_set::ADDED; ++word[0]) {
      }
      if (expected == 0) told_nothing = set.size();
      EXPECT_GE(set.size(), told_nothing) << budget_bytes << " " << expected;
    }
    EXPECT_GT(told_nothing, 0u) << budget_bytes;
  }
}

// The numbers of merged records, noted in gaps of one byte or more: read back
// as added, whatever the gaps, within the budget and given back whole.
TEST(MergeLogTest, GivesBackTheNumbersAddedWithinTheBudget) {
  merge_budget budget(2 * 4096);
  merge_log log(budget);
  std::vector<uint64_t> added;
  uint64_t number = 0;
  for (const uint64_t gap : {uint64_t(1), uint64_t(1), uint64_t(127), uint64_t(128), uint64_t(16384),
                             uint64_t(1) << 40, uint64_t(3)}) {
    number += gap;
    ASSERT_TRUE(log.add(number));
    added.push_back(number);
  }
  while (log.add(++number)) added.push_back(number);  // until the budget is spent
  EXPECT_EQ(budget.left(), 0u);
  EXPECT_GT(added.size(), 8000u);
  for (int pass = 0; pass < 2; ++pass) {
    log.rewind();
    size_t next = 0;
    for (uint64_t n = 0; n < 20000; ++n) {
      const bool expected = next < added.size() && added[next] == n;
      ASSERT_EQ(log.merged(n), expected) << n;
      next += expected;
    }
    for (; next < added.size(); ++next) ASSERT_TRUE(log.merged(added[next])) << added[next];
    EXPECT_FALSE(log.merged(number + 1));
  }
  log.clear();
  EXPECT_EQ(budget.left(), 2u * 4096);
}

}  // namespace
