// Where the machine's double arithmetic already gives the extended format's result
// of a generator's formula: the formats' headers take these shortcuts where they
// cost less than the format itself, and the format only where a shortcut cannot
// tell.
#pragma once

#include <cstdint>
#include <cstring>

namespace double_shortcuts_detail {

inline uint32_t float_bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline uint64_t double_bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace double_shortcuts_detail

// Whether the exact sum of two finite floats fits in a double: when one is zero, or
// both are normal and at most 28 binades apart (24 bits each, 53 in all). Then the
// extended format's sum is exact too, and its rounding to double is the sum itself.
inline bool float_sum_fits_double(float a, float b) {
  const uint32_t a_bits = double_shortcuts_detail::float_bits(a) & 0x7FFFFFFF;
  const uint32_t b_bits = double_shortcuts_detail::float_bits(b) & 0x7FFFFFFF;
  const unsigned a_field = a_bits >> 23, b_field = b_bits >> 23;
  if (a_field - 1 < 254u && b_field - 1 < 254u) return unsigned(int(a_field) - int(b_field) + 28) <= 56u;
  return (a_bits == 0 && b_field < 255) || (b_bits == 0 && a_field < 255);
}

// Whether a double times a float, rounded to a double, rounds on to the float the
// extended format's product does. The exact product has up to 77 bits; the extended
// format rounds it to 64 and then to a float, a double to 53 and then to a float.
// Rounding keeps order, so the two ways part only where one of them lands on a tie
// between two floats, and where the 64-bit rounding lands on one the coarser 53-bit
// one does too. A tie has at most 25 significant bits, so its double's last 28 bits
// are 0, as they are for a zero, an infinity or a NaN widened from a float: a double
// product with any of those bits set rounds as the extended one.
inline bool product_rounds_to_float_alike(double product) {
  return (double_shortcuts_detail::double_bits(product) & 0xFFFFFFF) != 0;
}
