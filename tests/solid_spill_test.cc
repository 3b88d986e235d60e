/*
 * Feeds records of known content through a solid_spill and checks that replay returns them
 * unchanged. Each test calls restart, adds the records, requires complete to succeed and only then
 * replays. The replay callback is given a kind and a pointer but no length, so the expected
 * records supply the sizes.
 */
#include "export/mesh/solid_spill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct spilled {
  int kind;
  std::vector<uint64_t> words;
};

// Records of 4, 8 and 13 words by turns, each word telling its record and place.
std::vector<spilled> records(size_t count) {
  const size_t sizes[] = {4, 8, 13};
  std::vector<spilled> all;
  for (size_t r = 0; r < count; ++r) {
    spilled s{int(r % 3), std::vector<uint64_t>(sizes[r % 3])};
    // No record exceeds 13 words, so steps of 16 keep values distinct: record 2, place 12 holds
    // 44.
    for (size_t w = 0; w < s.words.size(); ++w) s.words[w] = r * 16 + w;
    all.push_back(s);
  }
  return all;
}

std::vector<spilled> replayed(solid_spill& spill, const std::vector<spilled>& expected) {
  std::vector<spilled> back;
  spill.replay([&](int kind, const uint64_t* words) {
    // A surplus record is kept with no words, so it shows in the count without reading expected
    // out of range.
    const size_t size = back.size() < expected.size() ? expected[back.size()].words.size() : 0;
    back.push_back({kind, std::vector<uint64_t>(words, words + size)});
  });
  return back;
}

void expect_same(const std::vector<spilled>& expected, const std::vector<spilled>& back) {
  // Stops here on a mismatch, as the loop indexes back by the size of expected.
  ASSERT_EQ(back.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) {
    EXPECT_EQ(back[r].kind, expected[r].kind) << "record " << r;
    EXPECT_EQ(back[r].words, expected[r].words) << "record " << r;
  }
}

// Enough records to fill the buffer several times, so that records lie across
// the ends of what is written and read at once.
TEST(SolidSpillTest, GivesBackEveryRecordInOrderBitForBit) {
  for (size_t count : {size_t(0), size_t(1), size_t(100000)}) {
    SCOPED_TRACE(count);
    solid_spill spill;
    spill.restart();
    const std::vector<spilled> all = records(count);
    for (const spilled& s : all) spill.add(s.kind, s.words.data(), s.words.size() * sizeof(uint64_t));
    std::string why;
    ASSERT_TRUE(spill.complete(why)) << why;
    expect_same(all, replayed(spill, all));
  }
}

TEST(SolidSpillTest, ARestartForgetsTheRecordsBefore) {
  solid_spill spill;
  spill.restart();
  for (const spilled& s : records(50000))
    spill.add(s.kind, s.words.data(), s.words.size() * sizeof(uint64_t));
  std::string why;
  ASSERT_TRUE(spill.complete(why)) << why;
  spill.restart();
  // These equal the first seven of the earlier 50000, so leftovers would show in the count.
  const std::vector<spilled> fewer = records(7);
  for (const spilled& s : fewer) spill.add(s.kind, s.words.data(), s.words.size() * sizeof(uint64_t));
  ASSERT_TRUE(spill.complete(why)) << why;
  expect_same(fewer, replayed(spill, fewer));
}

}  // namespace
