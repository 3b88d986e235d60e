// The 80-bit extended format in software, for machines whose long double is another
// format: a 64-bit significand with its integer bit kept, a 15-bit exponent, round
// to nearest even, and the x87 unit's answers for zeros, infinities, NaNs and
// subnormals. Division by zero, invalid operations and overflow (of the extended
// result or of its rounding to float or double) raise soft_fp_flags, at the
// operation that raises them on the hardware.
//
// Finite operands of normal size take the inline paths below; everything else
// (zeros in products and quotients, infinities, NaNs, subnormals, results out of
// range) goes to soft_ext80.cc. Sums of two floats, and products of a double and
// a float rounded to float, use the machine's double arithmetic where it gives the
// format's result (numbers/double_shortcuts.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "numbers/double_shortcuts.h"
#include "numbers/fp_flags.h"
#include "wide_uint.h"  // numbers/int128/ or numbers/portable/, as the build chose

struct soft_ext80 {
  uint64_t significand;    // the integer bit is bit 63, as the 80-bit format stores it
  uint16_t sign_exponent;  // sign in bit 15, biased exponent below

  soft_ext80() = default;
  soft_ext80(float value);
  soft_ext80(double value);
  soft_ext80(int value);

  explicit operator float() const;
  explicit operator double() const;
};

// The value of the 80-bit format's two fields.
inline soft_ext80 soft_ext80_from_bits(uint64_t significand, uint16_t sign_exponent) {
  soft_ext80 x;
  x.significand = significand;
  x.sign_exponent = sign_exponent;
  return x;
}

namespace soft_ext80_detail {

constexpr int BIAS = 16383;
constexpr int MAX_EXPONENT = 0x7FFF;  // infinities and NaNs
constexpr uint64_t INTEGER_BIT = uint64_t(1) << 63;
constexpr uint64_t HALF = uint64_t(1) << 63;

// A biased exponent of 1 to 0x7FFE with the integer bit set: the inline paths' operands.
inline bool is_normal(soft_ext80 x) {
  return unsigned((x.sign_exponent & 0x7FFF) - 1) < 0x7FFEu && (x.significand & INTEGER_BIT) != 0;
}
inline bool is_zero(soft_ext80 x) { return (x.sign_exponent & 0x7FFF) == 0 && x.significand == 0; }

// Both normal, in one test and one branch.
inline bool both_normal(soft_ext80 a, soft_ext80 b) {
  const unsigned a_field = (a.sign_exponent & 0x7FFFu) - 1, b_field = (b.sign_exponent & 0x7FFFu) - 1;
  return ((unsigned(a_field < 0x7FFEu) & unsigned(b_field < 0x7FFEu) &
           unsigned((a.significand & b.significand) >> 63))) != 0;
}

// The slow paths, in soft_ext80.cc.
soft_ext80 pack_out_of_range(uint32_t sign, int exponent, uint64_t significand, uint64_t rest);
soft_ext80 from_float_special(uint32_t bits);
soft_ext80 from_double_special(uint64_t bits);
soft_ext80 add_special(soft_ext80 a, soft_ext80 b, uint32_t b_sign);
soft_ext80 multiply_special(soft_ext80 a, soft_ext80 b);
soft_ext80 divide_special(soft_ext80 a, soft_ext80 b);
float to_float_special(soft_ext80 x);
soft_ext80 add_float_general(soft_ext80 a, float b, bool subtract);
double to_double_special(soft_ext80 x);

// Rounds significand.rest (significand normalized, rest the bits below it) to 64
// bits, nearest even, and packs it with its sign and biased exponent.
inline soft_ext80 round_and_pack(uint32_t sign, int exponent, uint64_t significand, uint64_t rest) {
  if (unsigned(exponent - 1) >= unsigned(MAX_EXPONENT - 1)) {
    return pack_out_of_range(sign, exponent, significand, rest);
  }
  // Without branches on the rounding, whose direction no predictor can guess.
  significand += uint64_t(rest > HALF) | (uint64_t(rest == HALF) & significand & 1);
  if (significand == 0) {
    significand = INTEGER_BIT;
    exponent += 1;
    if (exponent == MAX_EXPONENT) return pack_out_of_range(sign, exponent, significand, 0);
  }
  return soft_ext80_from_bits(significand, uint16_t(sign | uint32_t(exponent)));
}

using double_shortcuts_detail::double_bits;
using double_shortcuts_detail::float_bits;

}  // namespace soft_ext80_detail

inline soft_ext80::soft_ext80(float value) {
  using namespace soft_ext80_detail;
  const uint32_t bits = float_bits(value);
  const uint32_t exponent = (bits >> 23) & 0xFF;
  if (exponent - 1 < 0xFEu) {
    significand = (uint64_t(bits & 0x7FFFFF) | 0x800000) << 40;
    sign_exponent = uint16_t(((bits >> 16) & 0x8000) | (exponent - 127 + BIAS));
  } else {
    *this = from_float_special(bits);
  }
}

inline soft_ext80::soft_ext80(double value) {
  using namespace soft_ext80_detail;
  const uint64_t bits = double_bits(value);
  const uint32_t exponent = uint32_t(bits >> 52) & 0x7FF;
  if (exponent - 1 < 0x7FEu) {
    significand = ((bits & 0xFFFFFFFFFFFFF) | (uint64_t(1) << 52)) << 11;
    sign_exponent = uint16_t((uint32_t(bits >> 48) & 0x8000) | (exponent - 1023 + BIAS));
  } else {
    *this = from_double_special(bits);
  }
}

inline soft_ext80::soft_ext80(int value) {
  using namespace soft_ext80_detail;
  if (value == 0) {
    significand = 0;
    sign_exponent = 0;
    return;
  }
  const uint32_t sign = value < 0 ? 0x8000 : 0;
  const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(int64_t(value)) : uint64_t(value);
  const int shift = leading_zeros(magnitude);
  significand = magnitude << shift;
  sign_exponent = uint16_t(sign | uint32_t(BIAS + 63 - shift));
}

inline soft_ext80::operator float() const {
  using namespace soft_ext80_detail;
  // The float's biased exponent less one; from 0 to 253 for a normal float.
  const unsigned field = (sign_exponent & 0x7FFFu) - unsigned(BIAS - 126);
  if (field < 254u && (significand >> 63) != 0) {
    uint32_t kept = uint32_t(significand >> 40);
    const uint64_t rest = significand & ((uint64_t(1) << 40) - 1);
    const uint64_t half = uint64_t(1) << 39;
    kept += uint32_t(rest > half) | (uint32_t(rest == half) & kept & 1);
    // kept's integer bit adds the one back, and a carry out of the 24 bits steps
    // the exponent, through the sum.
    const uint32_t bits = (uint32_t(sign_exponent & 0x8000) << 16) | ((field << 23) + kept);
    if ((bits & 0x7F800000) != 0x7F800000) {
      float result;
      std::memcpy(&result, &bits, sizeof result);
      return result;
    }
  }
  return to_float_special(*this);
}

inline soft_ext80::operator double() const {
  using namespace soft_ext80_detail;
  // The double's biased exponent less one; from 0 to 2045 for a normal double.
  const unsigned field = (sign_exponent & 0x7FFFu) - unsigned(BIAS - 1022);
  if (field < 2046u && (significand >> 63) != 0) {
    uint64_t kept = significand >> 11;
    const uint64_t rest = significand & 0x7FF;
    kept += uint64_t(rest > 0x400) | (uint64_t(rest == 0x400) & kept & 1);
    const uint64_t bits = (uint64_t(sign_exponent & 0x8000) << 48) | ((uint64_t(field) << 52) + kept);
    if ((bits & 0x7FF0000000000000) != 0x7FF0000000000000) {
      double result;
      std::memcpy(&result, &bits, sizeof result);
      return result;
    }
  }
  return to_double_special(*this);
}

namespace soft_ext80_detail {

// Bits of b shifted right past the 128-bit window leave a sticky bit in the lowest
// place: a's low half is zero, so the sum or difference then lies strictly between
// the same two neighbours as the exact one, and rounds the same.
inline wide_uint shifted_right(uint64_t b, int shift) {
  if (shift < 64) return {b >> shift, (b << (63 - shift)) << 1};
  if (shift == 64) return {0, b};
  if (shift < 128) return {0, (b >> (shift - 64)) | uint64_t((b << (128 - shift)) != 0)};
  return {0, 1};
}

// The difference of two magnitudes, a's exponent and significand first, with a's sign.
inline soft_ext80 subtract_magnitudes(uint32_t sign, int exponent_a, uint64_t a, int exponent_b, uint64_t b) {
  if (exponent_a == exponent_b && a == b) return soft_ext80_from_bits(0, 0);  // +0, rounding to nearest
  // The larger magnitude first, chosen without a branch; the result has its sign.
  const bool swap = exponent_a < exponent_b || (exponent_a == exponent_b && a < b);
  const uint64_t large = swap ? b : a, small = swap ? a : b;
  int exponent = swap ? exponent_b : exponent_a;
  sign ^= swap ? 0x8000u : 0;
  const wide_uint b_part = shifted_right(small, swap ? exponent_b - exponent_a : exponent_a - exponent_b);
  uint64_t high = large - b_part.high - uint64_t(b_part.low != 0);
  uint64_t low = uint64_t(0) - b_part.low;
  if (high == 0) {
    high = low;
    low = 0;
    exponent -= 64;
  }
  const int shift = leading_zeros(high);
  high = (high << shift) | ((low >> 1) >> (63 - shift));
  low <<= shift;
  return round_and_pack(sign, exponent - shift, high, low);
}

// The sum of two magnitudes of one sign.
inline soft_ext80 add_magnitudes(uint32_t sign, int exponent_a, uint64_t a, int exponent_b, uint64_t b) {
  // The larger exponent first, chosen without a branch.
  const bool swap = exponent_a < exponent_b;
  const uint64_t large = swap ? b : a, small = swap ? a : b;
  const int exponent = swap ? exponent_b : exponent_a;
  const wide_uint b_part = shifted_right(small, swap ? exponent_b - exponent_a : exponent_a - exponent_b);
  uint64_t high = large + b_part.high;
  // A carry moves the sum one place to the right, the bit shifted out kept sticky.
  const uint64_t carry = uint64_t(high < large);
  const uint64_t low = (b_part.low >> carry) | (b_part.low & carry) | ((high << 63) & (uint64_t(0) - carry));
  high = (high >> carry) | (carry << 63);
  return round_and_pack(sign, exponent + int(carry), high, low);
}

// a + b with b's sign given apart, so that subtraction is the same sum.
inline soft_ext80 add_signed(soft_ext80 a, soft_ext80 b, uint32_t b_sign) {
  if (both_normal(a, b)) {
    const uint32_t a_sign = a.sign_exponent & 0x8000u;
    const int a_exponent = a.sign_exponent & 0x7FFF;
    const int b_exponent = b.sign_exponent & 0x7FFF;
    if (a_sign == b_sign) return add_magnitudes(a_sign, a_exponent, a.significand, b_exponent, b.significand);
    return subtract_magnitudes(a_sign, a_exponent, a.significand, b_exponent, b.significand);
  }
  // A zero offset or coordinate is common enough to stay inline.
  if (is_normal(a) && is_zero(b)) return a;
  if (is_zero(a) && is_normal(b)) {
    return soft_ext80_from_bits(b.significand, uint16_t((b.sign_exponent & 0x7FFF) | b_sign));
  }
  return add_special(a, b, b_sign);
}

}  // namespace soft_ext80_detail

inline soft_ext80 operator+(soft_ext80 a, soft_ext80 b) {
  return soft_ext80_detail::add_signed(a, b, b.sign_exponent & 0x8000u);
}

inline soft_ext80 operator-(soft_ext80 a, soft_ext80 b) {
  return soft_ext80_detail::add_signed(a, b, (b.sign_exponent & 0x8000u) ^ 0x8000u);
}

namespace soft_ext80_detail {

// A sum with a float, as the offset and step sums are. When the other operand is a
// float too, at most 28 binades away, their exact sum has at most 53 bits: the
// machine's double addition then forms it exactly, raising nothing, in a few
// instructions. Every other sum takes the general path.
inline soft_ext80 add_float(soft_ext80 a, float b, bool subtract) {
  const uint32_t b_bits = float_bits(b);
  const unsigned b_field = (b_bits >> 23) & 0xFF;
  const unsigned a_field = (a.sign_exponent & 0x7FFFu) - unsigned(BIAS - 127);  // as a float's
  const bool a_is_float =
      (a.significand & 0xFFFFFFFFFF) == 0 && (a.significand >> 63) != 0 && a_field - 1 < 254u;
  if (a_is_float && b_field - 1 < 254u && unsigned(int(a_field) - int(b_field) + 28) <= 56u) {
    const uint32_t a_bits = (uint32_t(a.sign_exponent & 0x8000) << 16) | (a_field << 23) |
                            (uint32_t(a.significand >> 40) & 0x7FFFFF);
    float a_float;
    std::memcpy(&a_float, &a_bits, sizeof a_float);
    return soft_ext80(subtract ? double(a_float) - double(b) : double(a_float) + double(b));
  }
  return add_float_general(a, b, subtract);
}

}  // namespace soft_ext80_detail

inline soft_ext80 operator+(soft_ext80 a, float b) { return soft_ext80_detail::add_float(a, b, false); }
inline soft_ext80 operator-(soft_ext80 a, float b) { return soft_ext80_detail::add_float(a, b, true); }

namespace soft_ext80_detail {

// The product and the quotient of two finite nonzero magnitudes, given with their
// biased exponents (a subnormal's may lie below 1) and normalized significands.
inline soft_ext80 multiply_finite(uint32_t sign, int exponent_a, uint64_t a, int exponent_b, uint64_t b) {
  const wide_uint product = multiply_wide(a, b);
  // The product of two significands in [1, 2) lies in [1, 4): one place left or none.
  const int shift = int(1 - (product.high >> 63));
  const uint64_t high = (product.high << shift) | ((product.low >> 63) & uint64_t(shift));
  return round_and_pack(sign, exponent_a + exponent_b - BIAS + 1 - shift, high, product.low << shift);
}

inline soft_ext80 divide_finite(uint32_t sign, int exponent_a, uint64_t a, int exponent_b, uint64_t b) {
  int exponent = exponent_a - exponent_b + BIAS;
  // a * 2^63 or a * 2^64 over b, so that the quotient has exactly 64 bits.
  uint64_t remainder = 0;
  uint64_t quotient;
  if (a >= b) {
    quotient = divide_wide(a >> 1, a << 63, b, &remainder);
  } else {
    quotient = divide_wide(a, 0, b, &remainder);
    exponent -= 1;
  }
  // What the remainder is worth below the quotient's last bit: a half, more or less.
  const uint64_t rest = remainder == 0               ? 0
                        : remainder > b - remainder  ? HALF | 1
                        : remainder == b - remainder ? HALF
                                                     : 1;
  return round_and_pack(sign, exponent, quotient, rest);
}

}  // namespace soft_ext80_detail

inline soft_ext80 operator*(soft_ext80 a, soft_ext80 b) {
  using namespace soft_ext80_detail;
  if (!both_normal(a, b)) return multiply_special(a, b);
  return multiply_finite((a.sign_exponent ^ b.sign_exponent) & 0x8000u, a.sign_exponent & 0x7FFF,
                         a.significand, b.sign_exponent & 0x7FFF, b.significand);
}

inline soft_ext80 operator/(soft_ext80 a, soft_ext80 b) {
  using namespace soft_ext80_detail;
  if (!both_normal(a, b)) return divide_special(a, b);
  return divide_finite((a.sign_exponent ^ b.sign_exponent) & 0x8000u, a.sign_exponent & 0x7FFF, a.significand,
                       b.sign_exponent & 0x7FFF, b.significand);
}

namespace soft_ext80_detail {

// A double shortcut's rounding to float of a finite double, which overflows where
// the float is infinite. The flag is raised in software too, for the machines
// whose arithmetic keeps no flags of its own.
inline float narrow_finite_double(double value) {
  // The volatile store keeps the rounding where the code has it: the optimizer may
  // neither drop it nor move it past the stop's test of the hardware's flags.
  volatile float stored = float(value);
  const float result = stored;
  if (__builtin_expect((float_bits(result) & 0x7FFFFFFF) == 0x7F800000, 0))
    raise_soft_fp_flags(FP_FLAG_OVERFLOW);
  return result;
}

}  // namespace soft_ext80_detail

// The sum of two floats in the extended format, rounded to float: the offset sums
// of sphere and cone records. A double has more than twice a float's bits and two
// more, so the sum of two finite floats rounded to a double and then to a float is
// the correctly rounded float, as it is through the 80-bit format; the machine's
// double arithmetic forms it in a few instructions, raising overflow as the x87
// unit does.
inline float float_sum_to_float(float a, float b) {
  const uint32_t infinite = 0x7F800000;
  if ((soft_ext80_detail::float_bits(a) & infinite) != infinite &&
      (soft_ext80_detail::float_bits(b) & infinite) != infinite) {
    return soft_ext80_detail::narrow_finite_double(double(a) + double(b));
  }
  return float(soft_ext80(a) + b);
}

// The same sum rounded to double: the polygon vertices. Rounding to a double twice
// may differ from once, so the machine's double addition serves only where the
// sum is exact in it.
inline double float_sum_to_double(float a, float b) {
  if (float_sum_fits_double(a, b)) return double(a) + double(b);
  return double(soft_ext80(a) + b);
}

// A double times a float in the extended format, rounded to float: a sine or cosine
// times a radius. The machine's double product serves where it rounds alike
// (numbers/double_shortcuts.h): then it is finite, as an infinite or NaN product
// takes the format's own path, which raises what the product raised.
inline float product_to_float(double a, float b) {
  const double product = a * double(b);
  if (product_rounds_to_float_alike(product)) return soft_ext80_detail::narrow_finite_double(product);
  return float(soft_ext80(a) * soft_ext80(b));
}
