// The software extended format's rare paths: zeros, infinities, NaNs, subnormals,
// unsupported encodings and results out of range, each answered as the x87 unit
// answers it with its exceptions masked.
#include "numbers/soft_ext80.h"

namespace soft_ext80_detail {

namespace {

enum class kind { zero, finite, infinite, quiet_nan, signalling_nan, unsupported };

// A value taken apart; a finite one with its significand normalized, so that a
// subnormal's exponent lies below 1.
struct unpacked {
  kind what;
  uint32_t sign;
  int exponent;
  uint64_t significand;
};

constexpr uint64_t QUIET_BIT = uint64_t(1) << 62;

unpacked unpack(soft_ext80 x, uint32_t sign) {
  const int exponent = x.sign_exponent & 0x7FFF;
  const uint64_t significand = x.significand;
  if (exponent == 0) {
    if (significand == 0) return {kind::zero, sign, 0, 0};
    // Subnormals, and the pseudo-subnormals whose integer bit is set, have the
    // scale of exponent 1.
    const int shift = leading_zeros(significand);
    return {kind::finite, sign, 1 - shift, significand << shift};
  }
  if ((significand & INTEGER_BIT) == 0) return {kind::unsupported, sign, exponent, significand};
  if (exponent == MAX_EXPONENT) {
    if ((significand << 1) == 0) return {kind::infinite, sign, exponent, significand};
    return {(significand & QUIET_BIT) != 0 ? kind::quiet_nan : kind::signalling_nan, sign, exponent,
            significand};
  }
  return {kind::finite, sign, exponent, significand};
}

unpacked unpack(soft_ext80 x) { return unpack(x, x.sign_exponent & 0x8000u); }

bool is_nan(const unpacked& x) { return x.what == kind::quiet_nan || x.what == kind::signalling_nan; }

soft_ext80 pack(uint32_t sign, int exponent, uint64_t significand) {
  return soft_ext80_from_bits(significand, uint16_t(sign | uint32_t(exponent)));
}

soft_ext80 infinity(uint32_t sign) { return pack(sign, MAX_EXPONENT, INTEGER_BIT); }
soft_ext80 zero(uint32_t sign) { return pack(sign, 0, 0); }

// The invalid operation's answer, the "real indefinite".
soft_ext80 indefinite() {
  raise_soft_fp_flags(FP_FLAG_INVALID);
  return pack(0x8000, MAX_EXPONENT, INTEGER_BIT | QUIET_BIT);
}

// A NaN operand's answer: a signalling NaN is invalid; of two NaNs a quiet one
// wins over a signalling one, then the larger significand, then the positive
// sign, and the result is quiet.
soft_ext80 propagate_nan(soft_ext80 a, soft_ext80 b) {
  const unpacked x = unpack(a), y = unpack(b);
  if (x.what == kind::signalling_nan || y.what == kind::signalling_nan) raise_soft_fp_flags(FP_FLAG_INVALID);
  soft_ext80 chosen = a;
  if (!is_nan(x)) {
    chosen = b;
  } else if (is_nan(y)) {
    if (x.what != y.what) {
      chosen = x.what == kind::quiet_nan ? a : b;
    } else if (y.significand != x.significand) {
      if (y.significand > x.significand) chosen = b;
    } else if (y.sign == 0) {
      chosen = b;
    }
  }
  chosen.significand |= QUIET_BIT;
  return chosen;
}

// Rounds a finite value to a binary format of precision bits and the given least
// normal exponent, nearest even, and returns its bits below the sign. The caller
// gives the format's exponent field width through max_field, the field of an
// infinity; an overflow raises the flag and gives the infinity's bits.
uint64_t round_to_format(const unpacked& x, int precision, int min_exponent, uint64_t max_field) {
  const int exponent = x.exponent - BIAS;  // the value lies in [2^exponent, 2^(exponent + 1))
  const uint64_t fraction_bits = uint64_t(precision - 1);
  if (exponent - min_exponent + 1 >= int(max_field)) {
    raise_soft_fp_flags(FP_FLAG_OVERFLOW);
    return max_field << fraction_bits;
  }
  const int below = exponent < min_exponent ? min_exponent - exponent : 0;
  const int shift = 64 - precision + below;
  uint64_t kept = 0;
  uint64_t rest = 0;
  if (shift < 64) {
    kept = x.significand >> shift;
    rest = x.significand << (64 - shift);
  } else if (shift == 64) {
    rest = x.significand;
  } else {
    rest = 1;  // less than half of the least subnormal
  }
  if (rest > HALF || (rest == HALF && (kept & 1) != 0)) kept += 1;
  // kept carries the integer bit, which adds the 1 of the biased field; a subnormal
  // that rounds up to the least normal gets its field the same way.
  const uint64_t bits = below != 0 ? kept : (uint64_t(exponent - min_exponent) << fraction_bits) + kept;
  if ((bits >> fraction_bits) >= max_field) {
    raise_soft_fp_flags(FP_FLAG_OVERFLOW);
    return max_field << fraction_bits;
  }
  return bits;
}

}  // namespace

soft_ext80 pack_out_of_range(uint32_t sign, int exponent, uint64_t significand, uint64_t rest) {
  if (exponent >= MAX_EXPONENT) {
    raise_soft_fp_flags(FP_FLAG_OVERFLOW);
    return infinity(sign);
  }
  // Below the least normal exponent: shifted to the subnormal scale and rounded there.
  const int shift = 1 - exponent;
  uint64_t kept = 0;
  uint64_t lost = 0;
  if (shift < 64) {
    kept = significand >> shift;
    lost = (significand << (64 - shift)) | (rest >> shift) | uint64_t((rest << (64 - shift)) != 0);
  } else if (shift == 64) {
    lost = significand | uint64_t(rest != 0);
  } else if (shift < 128) {
    lost = (significand >> (shift - 64)) | uint64_t((significand << (128 - shift)) != 0 || rest != 0);
  } else {
    lost = 1;
  }
  if (lost > HALF || (lost == HALF && (kept & 1) != 0)) kept += 1;
  return pack(sign, (kept & INTEGER_BIT) != 0 ? 1 : 0, kept);
}

soft_ext80 from_float_special(uint32_t bits) {
  const uint32_t sign = (bits >> 16) & 0x8000;
  const uint64_t fraction = bits & 0x7FFFFF;
  if ((bits & 0x7F800000) == 0) {
    if (fraction == 0) return zero(sign);
    const int shift = leading_zeros(fraction);
    return pack(sign, BIAS - 149 + 63 - shift, fraction << shift);
  }
  if (fraction == 0) return infinity(sign);
  if ((fraction & 0x400000) == 0) raise_soft_fp_flags(FP_FLAG_INVALID);
  return pack(sign, MAX_EXPONENT, INTEGER_BIT | QUIET_BIT | (fraction << 40));
}

soft_ext80 from_double_special(uint64_t bits) {
  const uint32_t sign = uint32_t(bits >> 48) & 0x8000;
  const uint64_t fraction = bits & 0xFFFFFFFFFFFFF;
  if ((bits & 0x7FF0000000000000) == 0) {
    if (fraction == 0) return zero(sign);
    const int shift = leading_zeros(fraction);
    return pack(sign, BIAS - 1074 + 63 - shift, fraction << shift);
  }
  if (fraction == 0) return infinity(sign);
  if ((fraction & 0x8000000000000) == 0) raise_soft_fp_flags(FP_FLAG_INVALID);
  return pack(sign, MAX_EXPONENT, INTEGER_BIT | QUIET_BIT | (fraction << 11));
}

soft_ext80 add_special(soft_ext80 a, soft_ext80 b, uint32_t b_sign) {
  const unpacked x = unpack(a), y = unpack(b, b_sign);
  if (x.what == kind::unsupported || y.what == kind::unsupported) return indefinite();
  if (is_nan(x) || is_nan(y)) return propagate_nan(a, b);
  if (x.what == kind::infinite) {
    if (y.what == kind::infinite && y.sign != x.sign) return indefinite();
    return infinity(x.sign);
  }
  if (y.what == kind::infinite) return infinity(y.sign);
  if (x.what == kind::zero) {
    // Two zeros sum to -0 only when both are negative, rounding to nearest.
    if (y.what == kind::zero) return zero(x.sign & y.sign);
    return pack(y.sign, b.sign_exponent & 0x7FFF, b.significand);
  }
  if (y.what == kind::zero) return a;
  if (x.sign == y.sign) return add_magnitudes(x.sign, x.exponent, x.significand, y.exponent, y.significand);
  return subtract_magnitudes(x.sign, x.exponent, x.significand, y.exponent, y.significand);
}

soft_ext80 add_float_general(soft_ext80 a, float b, bool subtract) {
  const soft_ext80 wide_b(b);
  return add_signed(a, wide_b, (wide_b.sign_exponent & 0x8000u) ^ (subtract ? 0x8000u : 0));
}

soft_ext80 multiply_special(soft_ext80 a, soft_ext80 b) {
  const unpacked x = unpack(a), y = unpack(b);
  if (x.what == kind::unsupported || y.what == kind::unsupported) return indefinite();
  if (is_nan(x) || is_nan(y)) return propagate_nan(a, b);
  const uint32_t sign = x.sign ^ y.sign;
  if (x.what == kind::infinite || y.what == kind::infinite) {
    if (x.what == kind::zero || y.what == kind::zero) return indefinite();
    return infinity(sign);
  }
  if (x.what == kind::zero || y.what == kind::zero) return zero(sign);
  return multiply_finite(sign, x.exponent, x.significand, y.exponent, y.significand);
}

soft_ext80 divide_special(soft_ext80 a, soft_ext80 b) {
  const unpacked x = unpack(a), y = unpack(b);
  if (x.what == kind::unsupported || y.what == kind::unsupported) return indefinite();
  if (is_nan(x) || is_nan(y)) return propagate_nan(a, b);
  const uint32_t sign = x.sign ^ y.sign;
  if (x.what == kind::infinite) return y.what == kind::infinite ? indefinite() : infinity(sign);
  if (y.what == kind::infinite) return zero(sign);
  if (y.what == kind::zero) {
    if (x.what == kind::zero) return indefinite();
    raise_soft_fp_flags(FP_FLAG_DIVIDE_BY_ZERO);
    return infinity(sign);
  }
  if (x.what == kind::zero) return zero(sign);
  return divide_finite(sign, x.exponent, x.significand, y.exponent, y.significand);
}

float to_float_special(soft_ext80 x) {
  const unpacked u = unpack(x);
  uint32_t bits = u.sign << 16;
  switch (u.what) {
    case kind::zero:
      break;
    case kind::finite:
      bits |= uint32_t(round_to_format(u, 24, -126, 0xFF));
      break;
    case kind::infinite:
      bits |= 0x7F800000;
      break;
    case kind::signalling_nan:
    case kind::quiet_nan:
      if (u.what == kind::signalling_nan) raise_soft_fp_flags(FP_FLAG_INVALID);
      bits |= 0x7FC00000 | uint32_t((u.significand << 1) >> 41);
      break;
    case kind::unsupported:
      raise_soft_fp_flags(FP_FLAG_INVALID);
      bits = 0xFFC00000;
      break;
  }
  float result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

double to_double_special(soft_ext80 x) {
  const unpacked u = unpack(x);
  uint64_t bits = uint64_t(u.sign) << 48;
  switch (u.what) {
    case kind::zero:
      break;
    case kind::finite:
      bits |= round_to_format(u, 53, -1022, 0x7FF);
      break;
    case kind::infinite:
      bits |= 0x7FF0000000000000;
      break;
    case kind::signalling_nan:
    case kind::quiet_nan:
      if (u.what == kind::signalling_nan) raise_soft_fp_flags(FP_FLAG_INVALID);
      bits |= 0x7FF8000000000000 | ((u.significand << 1) >> 12);
      break;
    case kind::unsupported:
      raise_soft_fp_flags(FP_FLAG_INVALID);
      bits = 0xFFF8000000000000;
      break;
  }
  double result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

}  // namespace soft_ext80_detail
