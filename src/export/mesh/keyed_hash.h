// SipHash-1-3 over 64-bit words, keyed afresh each run: a file cannot be made
// whose records all land in one slot of the duplicate table, because the slots
// depend on a key the file's author never sees.
#pragma once

#include <cstddef>
#include <cstdint>

struct hash_key {
  uint64_t k0, k1;
};

// A key from the system's random source, different in every run.
hash_key random_hash_key();

// SipHash with C rounds per word and D at the end; 1 and 3 are fast and, with a
// secret key, enough against a table's flooding.
template <int C = 1, int D = 3>
uint64_t keyed_hash(const hash_key& key, const uint64_t* words, size_t count) {
  uint64_t v0 = key.k0 ^ 0x736f6d6570736575ull, v1 = key.k1 ^ 0x646f72616e646f6dull;
  uint64_t v2 = key.k0 ^ 0x6c7967656e657261ull, v3 = key.k1 ^ 0x7465646279746573ull;
  auto rotl = [](uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
  auto round = [&] {
    v0 += v1;
    v1 = rotl(v1, 13) ^ v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = rotl(v1, 17) ^ v2;
    v2 = rotl(v2, 32);
  };
  for (size_t i = 0; i < count; ++i) {
    v3 ^= words[i];
    for (int r = 0; r < C; ++r) round();
    v0 ^= words[i];
  }
  const uint64_t last = uint64_t(count * 8) << 56;
  v3 ^= last;
  for (int r = 0; r < C; ++r) round();
  v0 ^= last;
  v2 ^= 0xff;
  for (int r = 0; r < D; ++r) round();
  return v0 ^ v1 ^ v2 ^ v3;
}
