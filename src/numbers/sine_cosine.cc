// Double-double sine and cosine, rounded once at the end. Each result carries an
// error bound; when the bound straddles a rounding boundary, or the argument is out
// of the fast path's reach, the fixed-point evaluation decides.
#include "numbers/sine_cosine.h"

#include <cmath>

#include "numbers/sine_cosine_exact.h"

namespace {

struct dd {
  double hi, lo;
};

inline dd two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Requires |a| >= |b| (or a == 0).
inline dd fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// A double-double whose high part is cut, by Veltkamp's split, into two halves of
// 26 bits or less, whose products are exact: Dekker's product without a fused
// multiply-add, so that every machine gets the same bits. Splitting a factor once
// serves every product with it.
struct split_dd {
  double hi, lo, hi_h, hi_l;
};

inline split_dd split(dd a) {
  const double c = 134217729.0 * a.hi;
  const double h = c - (c - a.hi);
  return {a.hi, a.lo, h, a.hi - h};
}

inline dd mul(const split_dd& a, const split_dd& b) {
  const double p = a.hi * b.hi;
  const double e = ((a.hi_h * b.hi_h - p) + a.hi_h * b.hi_l + a.hi_l * b.hi_h) + a.hi_l * b.hi_l;
  return fast_two_sum(p, e + (a.hi * b.lo + a.lo * b.hi));
}

inline dd mul(const split_dd& a, dd b) { return mul(a, split(b)); }

// For sums without cancellation (|a + b| not far below max(|a|, |b|)). Adding a
// double is accurate whatever the cancellation.
inline dd add(dd a, dd b) {
  dd s = two_sum(a.hi, b.hi);
  s.lo += a.lo + b.lo;
  return fast_two_sum(s.hi, s.lo);
}

inline dd add(dd a, double b) {
  dd s = two_sum(a.hi, b);
  s.lo += a.lo;
  return fast_two_sum(s.hi, s.lo);
}

inline dd neg(dd a) { return {-a.hi, -a.lo}; }

// pi/2 = C1 + C2 + C3 + C4 + C5 to 2^-181: C1 to C4 have 32 bits each, so k * Ci is
// exact for |k| < 2^21; C5 is the next 53 bits.
constexpr double C1 = 0x1.921fb544p+0;
constexpr double C2 = 0x1.0b4611ap-34;
constexpr double C3 = 0x1.898cc516p-64;
constexpr double C4 = 0x1.01b839a2p-96;
constexpr double C5 = 0x1.48127044533e6p-130;
constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
constexpr double FAST_LIMIT = 0x1p21;

// sin(i/64) and cos(i/64) for i = 0 .. 51, as double-doubles (to 2^-107).
struct table_entry {
  dd sin, cos;
};
const table_entry TABLE[52] = {
    {{0x0.0p+0, 0x0.0p+0}, {0x1.0000000000000p+0, 0x0.0p+0}},
    {{0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63}, {0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55}},
    {{0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60}, {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55}},
    {{0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59}, {0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56}},
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},
    {{0x1.3facb12d1755bp-4, -0x1.921915299468bp-58}, {0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57}},
    {{0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60}, {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55}},
    {{0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58}, {0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57}},
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},
    {{0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57}, {0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58}},
    {{0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57}, {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55}},
    {{0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57}, {0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55}},
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},
    {{0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58}, {0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57}},
    {{0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57}, {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57}},
    {{0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57}, {0x1.f20073086649fp-1, 0x1.b940416c1984bp-56}},
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},
    {{0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56}, {0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59}},
    {{0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56}, {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55}},
    {{0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57}, {0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55}},
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55}},
    {{0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56}, {0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55}},
    {{0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57}, {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58}},
    {{0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56}, {0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55}},
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},
    {{0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56}, {0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55}},
    {{0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56}, {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55}},
    {{0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58}, {0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56}},
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},
    {{0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57}, {0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57}},
    {{0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57}, {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56}},
    {{0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56}, {0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57}},
    {{0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58}, {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55}},
    {{0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58}, {0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56}},
    {{0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55}, {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58}},
    {{0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55}, {0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58}},
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},
    {{0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57}, {0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55}},
    {{0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56}, {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57}},
    {{0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56}, {0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55}},
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55}, {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},
    {{0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55}, {0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55}},
    {{0x1.386597456282bp-1, -0x1.10fada93b07a8p-56}, {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55}},
    {{0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58}, {0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56}},
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55}},
    {{0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61}, {0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56}},
    {{0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55}, {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57}},
    {{0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58}, {0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57}},
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},
    {{0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55}, {0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55}},
    {{0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55}, {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56}},
    {{0x1.6e2b77c40bde1p-1, -0x1.0e729857fad53p-56}, {0x1.65dc1fdeb8cbap-1, -0x1.97c1b47337c77p-58}},
};

// Taylor coefficients of sin b / b and (cos b - 1) / b^2 in powers of z = b^2 for
// |b| <= 2^-7. A coefficient is a double-double only where its term weighs above
// about 2^-45 of the term before it; the first term left out weighs below 2^-112 of
// the result.
constexpr dd SIN_1 = {-0x1.5555555555555p-3, -0x1.5555555555555p-57};
constexpr dd SIN_2 = {0x1.1111111111111p-7, 0x1.1111111111111p-63};
constexpr double SIN_3 = -0x1.a01a01a01a01ap-13, SIN_4 = 0x1.71de3a556c734p-19,
                 SIN_5 = -0x1.ae64567f544e4p-26;
constexpr dd COS_2 = {0x1.5555555555555p-5, 0x1.5555555555555p-59};
constexpr double COS_3 = -0x1.6c16c16c16c17p-10, COS_4 = 0x1.a01a01a01a01ap-16,
                 COS_5 = -0x1.27e4fb7789f5cp-22;

// sin r and cos r for |r| <= 0.786, relative error below 2^-100: r = i/64 + b with
// the table's values at i/64 and short series in b. Where a part of a series weighs
// 2^-18 or less of its sum, it needs only double precision.
void kernel(dd r, dd* sin_r, dd* cos_r) {
  const double shifter = 0x1.8p52;
  const double id = (r.hi * 64 + shifter) - shifter;
  const split_dd b = split(two_sum(r.hi - id * 0x1p-6, r.lo));  // the difference is exact (Sterbenz)
  const split_dd z = split(mul(b, b));

  const dd sin_2 = add(SIN_2, z.hi * (SIN_3 + z.hi * (SIN_4 + z.hi * SIN_5)));
  const dd sin_1 = add(SIN_1, mul(z, sin_2));
  const split_dd sin_b = split(add(dd{b.hi, b.lo}, mul(split(mul(b, z)), sin_1)));

  const dd cos_2 = add(COS_2, z.hi * (COS_3 + z.hi * (COS_4 + z.hi * COS_5)));
  const split_dd cos_b_minus_1 = split(add(dd{-0.5 * z.hi, -0.5 * z.lo}, mul(split(mul(z, z)), cos_2)));

  const int i = int(id);
  const table_entry& at = TABLE[i < 0 ? -i : i];
  const dd sin_a = i < 0 ? neg(at.sin) : at.sin, cos_a = at.cos;
  const split_dd sin_a_split = split(sin_a), cos_a_split = split(cos_a);
  *sin_r = add(sin_a, add(mul(sin_a_split, cos_b_minus_1), mul(cos_a_split, sin_b)));
  *cos_r = add(cos_a, add(mul(cos_a_split, cos_b_minus_1), neg(mul(sin_a_split, sin_b))));
}

// The argument x = k pi/2 + r, |r| <= pi/4 + 2^-30, for |x| <= FAST_LIMIT. Returns
// false when r is so close to zero that the reduction's error bound (2^-160
// absolute) is no longer small against it; those few go the exact way. (A
// continued-fraction search puts the doubles below 2^21 no nearer than about
// 2^-60.5 to a multiple of pi/2, so 181 bits would almost do on their own.)
bool reduce(double x, dd* r, unsigned* quadrant) {
  const double shifter = 0x1.8p52;
  const double kd = (x * TWO_OVER_PI + shifter) - shifter;
  const long k = long(kd);
  *quadrant = static_cast<unsigned long>(k) & 3u;
  if (k == 0) {
    *r = {x, 0};
    return true;
  }
  // x - k C1 is exact (Sterbenz); the rest accumulates with exact two-sums.
  dd t = two_sum(x - kd * C1, -kd * C2);
  t = add(t, -kd * C3);
  t = add(t, -kd * C4);
  t.lo -= kd * C5;
  *r = fast_two_sum(t.hi, t.lo);
  return std::fabs(r->hi) >= 0x1p-30;
}

// The rounded value of v, if the whole interval v +- 2^-90 |v| rounds to it. The
// kernels' error stays below 2^-100 of the result.
inline bool round_certain(dd v, double* out) {
  const double margin = std::fabs(v.hi) * 0x1p-90;
  const double up = v.hi + (v.lo + margin);
  const double down = v.hi + (v.lo - margin);
  *out = up;
  return up == down;
}

// sin x and cos x as double-doubles, for |x| <= FAST_LIMIT and not too near a
// multiple of pi/2.
bool fast_sine_cosine(double x, dd* sin_x, dd* cos_x) {
  dd r;
  unsigned quadrant;
  if (!(std::fabs(x) <= FAST_LIMIT) || !reduce(x, &r, &quadrant)) return false;
  dd sin_r, cos_r;
  kernel(r, &sin_r, &cos_r);
  *sin_x = quadrant == 0 ? sin_r : quadrant == 1 ? cos_r : quadrant == 2 ? neg(sin_r) : neg(cos_r);
  *cos_x = quadrant == 0 ? cos_r : quadrant == 1 ? neg(sin_r) : quadrant == 2 ? neg(cos_r) : sin_r;
  return true;
}

// Below 2^-27, sin x rounds to x and cos x to 1 (x^2/2 < 2^-55); returning them
// unchanged also keeps subnormal arguments from raising underflow.
constexpr double TINY = 0x1p-27;

}  // namespace

void sine_cosine(double x, double* s, double* c) {
  dd sin_x, cos_x;
  if (std::fabs(x) < TINY) {
    *s = x;
    *c = 1.0;
  } else if (!std::isfinite(x)) {
    *s = *c = x - x;
  } else if (!fast_sine_cosine(x, &sin_x, &cos_x) || !round_certain(sin_x, s) || !round_certain(cos_x, c)) {
    sine_cosine_exact(x, s, c);
  }
}

double sine(double x) {
  if (std::fabs(x) < TINY) return x;
  if (!std::isfinite(x)) return x - x;
  dd sin_x, cos_x;
  double s, c;
  if (!fast_sine_cosine(x, &sin_x, &cos_x) || !round_certain(sin_x, &s)) sine_cosine_exact(x, &s, &c);
  return s;
}

double cosine(double x) {
  if (std::fabs(x) < TINY) return 1.0;
  if (!std::isfinite(x)) return x - x;
  dd sin_x, cos_x;
  double s, c;
  if (!fast_sine_cosine(x, &sin_x, &cos_x) || !round_certain(cos_x, &c)) sine_cosine_exact(x, &s, &c);
  return c;
}
