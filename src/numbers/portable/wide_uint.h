// 64 x 64 -> 128-bit products and 128 / 64-bit quotients from 64-bit operations
// alone, for compilers without a 128-bit integer type.
#pragma once

#include <cstdint>

// The count of zero bits above the highest one bit of a nonzero value.
inline int leading_zeros(uint64_t value) {
  int count = 0;
  for (int step = 32; step > 0; step /= 2) {
    if ((value >> (64 - step)) == 0) {
      count += step;
      value <<= step;
    }
  }
  return count;
}

struct wide_uint {
  uint64_t high, low;
};

inline wide_uint multiply_wide(uint64_t a, uint64_t b) {
  const uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
  const uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
  const uint64_t lo_lo = a_lo * b_lo;
  const uint64_t hi_lo = a_hi * b_lo;
  const uint64_t lo_hi = a_lo * b_hi;
  const uint64_t hi_hi = a_hi * b_hi;
  const uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + lo_hi;
  return {hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & 0xFFFFFFFFu)};
}

// The quotient of high:low by divisor, which must exceed high so the quotient fits
// in 64 bits; the remainder goes to *remainder. Bit by bit: quotients are formed
// only where a run derives its steps.
inline uint64_t divide_wide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t* remainder) {
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (high >> 63) != 0;
    high = (high << 1) | (low >> 63);
    low <<= 1;
    quotient <<= 1;
    if (carry || high >= divisor) {
      high -= divisor;
      quotient |= 1;
    }
  }
  *remainder = high;
  return quotient;
}
