// Fixed-point sine and cosine: 32-bit limbs, least significant first, the top limb
// holding the integer part. Plain schoolbook arithmetic; only rare arguments get here.
#include "numbers/sine_cosine_exact.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int FRACTION_LIMBS = 10;
constexpr int LIMBS = FRACTION_LIMBS + 1;

struct fixed {
  uint32_t limb[LIMBS];  // limb[i] weighs 2^(32 * (i - FRACTION_LIMBS))
};

// 2/pi, 1536 bits after the binary point, most significant word first.
const uint32_t TWO_OVER_PI[48] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
    0xa9e39161, 0x5ee61b08, 0x6599855f, 0x14a06840, 0x8dffd880, 0x4d732731, 0x06061556, 0xca73a8c9};

// pi/2 with 320 fraction bits, truncated.
const fixed PI_OVER_2 = {{0x1c6809bb, 0xa29410f3, 0x76273644, 0x04177d4c, 0x14cf98e8, 0x52049c11, 0x01b839a2,
                          0x898cc517, 0x42d18469, 0x921fb544, 0x00000001}};

// Bits first .. first+31 of 2/pi (bit 1 weighs 1/2), zero outside the table.
uint32_t two_over_pi_bits(int first) {
  uint32_t bits = 0;
  for (int j = first; j < first + 32; ++j) {
    uint32_t bit = 0;
    if (j >= 1 && j <= 32 * 48) bit = (TWO_OVER_PI[(j - 1) / 32] >> (31 - (j - 1) % 32)) & 1u;
    bits = (bits << 1) | bit;
  }
  return bits;
}

fixed multiply(const fixed& a, const fixed& b) {
  uint32_t product[2 * LIMBS] = {};
  for (int i = 0; i < LIMBS; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < LIMBS; ++j) {
      const uint64_t t = uint64_t(a.limb[i]) * b.limb[j] + product[i + j] + carry;
      product[i + j] = uint32_t(t);
      carry = t >> 32;
    }
    product[i + LIMBS] = uint32_t(carry);
  }
  fixed r;
  std::memcpy(r.limb, product + FRACTION_LIMBS, sizeof r.limb);
  return r;
}

fixed multiply_small(const fixed& a, uint32_t m) {
  fixed r;
  uint64_t carry = 0;
  for (int i = 0; i < LIMBS; ++i) {
    const uint64_t t = uint64_t(a.limb[i]) * m + carry;
    r.limb[i] = uint32_t(t);
    carry = t >> 32;
  }
  return r;
}

fixed divide_small(const fixed& a, uint32_t d) {
  fixed r;
  uint64_t rest = 0;
  for (int i = LIMBS - 1; i >= 0; --i) {
    const uint64_t t = (rest << 32) | a.limb[i];
    r.limb[i] = uint32_t(t / d);
    rest = t % d;
  }
  return r;
}

void add(fixed& a, const fixed& b) {
  uint64_t carry = 0;
  for (int i = 0; i < LIMBS; ++i) {
    const uint64_t t = uint64_t(a.limb[i]) + b.limb[i] + carry;
    a.limb[i] = uint32_t(t);
    carry = t >> 32;
  }
}

void subtract(fixed& a, const fixed& b) {
  uint64_t borrow = 0;
  for (int i = 0; i < LIMBS; ++i) {
    const uint64_t t = uint64_t(a.limb[i]) - b.limb[i] - borrow;
    a.limb[i] = uint32_t(t);
    borrow = (t >> 32) & 1u;
  }
}

bool is_zero(const fixed& a) {
  for (uint32_t l : a.limb)
    if (l) return false;
  return true;
}

// The alternating Taylor series from its first term; with |r| <= pi/4 the terms
// fall and every partial sum stays positive, so unsigned limbs suffice.
fixed taylor(fixed term, int first_power, const fixed& r_squared) {
  fixed sum = term;
  bool negative = true;
  for (uint32_t n = first_power; !is_zero(term); n += 2, negative = !negative) {
    term = divide_small(multiply(term, r_squared), (n + 1) * (n + 2));
    if (negative)
      subtract(sum, term);
    else
      add(sum, term);
  }
  return sum;
}

// The nonzero fixed-point value v, negated if asked, rounded to nearest, ties to even.
double round_to_double(const fixed& v, bool negative) {
  if (is_zero(v)) return negative ? -0.0 : 0.0;
  int top = LIMBS - 1;
  while (v.limb[top] == 0) --top;
  int width = 32;
  while (!(v.limb[top] >> (width - 1))) --width;
  // The bit string from the leading one: take 53 bits, then the round bit, then sticky.
  const int lead = 32 * top + width - 1;  // bit index of the leading one
  auto bit = [&](int k) -> uint64_t { return k < 0 ? 0 : (v.limb[k / 32] >> (k % 32)) & 1u; };
  uint64_t mantissa = 0;
  for (int k = lead; k > lead - 53; --k) mantissa = (mantissa << 1) | bit(k);
  const uint64_t round_bit = bit(lead - 53);
  bool sticky = false;
  for (int k = lead - 54; k >= 0 && !sticky; --k) sticky = bit(k) != 0;
  if (round_bit && (sticky || (mantissa & 1u))) ++mantissa;
  const double magnitude = std::ldexp(double(mantissa), lead - 52 - 32 * FRACTION_LIMBS);
  return negative ? -magnitude : magnitude;
}

}  // namespace

void sine_cosine_exact(double x, double* s, double* c) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool x_negative = bits >> 63;
  const int biased = int((bits >> 52) & 0x7ff);
  const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (biased ? uint64_t(1) << 52 : 0);
  const int e = (biased ? biased : 1) - 1075;  // |x| = m * 2^e

  // (2^e * 2/pi) mod 4: bits of 2/pi weighing 4 or more times m only add multiples of 4.
  fixed scaled;
  for (int t = 1; t <= FRACTION_LIMBS; ++t)
    scaled.limb[FRACTION_LIMBS - t] = two_over_pi_bits(e + 1 + 32 * (t - 1));
  scaled.limb[FRACTION_LIMBS] = two_over_pi_bits(e - 31) & 3u;

  // |x| * 2/pi mod 4, in a quadrant and a fraction of a quarter turn in [-1/2, 1/2].
  fixed turns = multiply_small(scaled, uint32_t(m));
  const fixed high = multiply_small(scaled, uint32_t(m >> 32));
  fixed high_shifted = {};  // times 2^32; what leaves the top is a multiple of 4
  for (int i = 1; i < LIMBS; ++i) high_shifted.limb[i] = high.limb[i - 1];
  add(turns, high_shifted);
  unsigned quadrant = turns.limb[FRACTION_LIMBS] & 3u;
  turns.limb[FRACTION_LIMBS] = 0;
  bool r_negative = false;
  if (turns.limb[FRACTION_LIMBS - 1] >> 31) {
    fixed one = {};
    one.limb[FRACTION_LIMBS] = 1;
    subtract(one, turns);
    turns = one;
    quadrant = (quadrant + 1) & 3u;
    r_negative = true;
  }
  if (x_negative) {  // sin(-x) = -sin x, cos(-x) = cos x: reflect the quadrant and the fraction
    quadrant = (4 - quadrant) & 3u;
    r_negative = !r_negative;
  }

  const fixed r = multiply(turns, PI_OVER_2);
  const fixed r_squared = multiply(r, r);
  fixed one = {};
  one.limb[FRACTION_LIMBS] = 1;
  const fixed sin_r = taylor(r, 1, r_squared);  // of |r|
  const fixed cos_r = taylor(one, 0, r_squared);

  // Quadrant q: sin x = sin(r + q pi/2), cos x = cos(r + q pi/2).
  switch (quadrant) {
    case 0:
      *s = round_to_double(sin_r, r_negative);
      *c = round_to_double(cos_r, false);
      break;
    case 1:
      *s = round_to_double(cos_r, false);
      *c = round_to_double(sin_r, !r_negative);
      break;
    case 2:
      *s = round_to_double(sin_r, !r_negative);
      *c = round_to_double(cos_r, true);
      break;
    default:
      *s = round_to_double(cos_r, true);
      *c = round_to_double(sin_r, r_negative);
      break;
  }
}
