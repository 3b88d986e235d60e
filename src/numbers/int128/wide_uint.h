// 64 x 64 -> 128-bit products and 128 / 64-bit quotients through the compiler's
// unsigned __int128 (GCC and Clang on 64-bit targets), and
// their bit scan.
#pragma once

#include <cstdint>

// The count of zero bits above the highest one bit of a nonzero value.
inline int leading_zeros(uint64_t value) { return __builtin_clzll(value); }

struct wide_uint {
  uint64_t high, low;
};

inline wide_uint multiply_wide(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return {uint64_t(product >> 64), uint64_t(product)};
}

// The quotient of high:low by divisor, which must exceed high so the quotient fits
// in 64 bits; the remainder goes to *remainder.
inline uint64_t divide_wide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t* remainder) {
  const unsigned __int128 dividend = (static_cast<unsigned __int128>(high) << 64) | low;
  *remainder = uint64_t(dividend % divisor);
  return uint64_t(dividend / divisor);
}
