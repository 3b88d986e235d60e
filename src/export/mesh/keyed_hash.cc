#include "export/mesh/keyed_hash.h"

#include <chrono>
#include <random>

hash_key random_hash_key() {
  hash_key key{};
  try {
    std::random_device source;
    key.k0 = uint64_t(source()) << 32 | source();
    key.k1 = uint64_t(source()) << 32 | source();
  } catch (...) {
    // No random source: the clock and an address still differ from run to run,
    // which a file written beforehand cannot foresee.
  }
  const uint64_t now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  key.k0 ^= now;
  key.k1 ^= uint64_t(reinterpret_cast<uintptr_t>(&key)) * 0x9E3779B97F4A7C15ull;
  return key;
}
