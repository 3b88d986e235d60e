// Double-double sine and cosine, rounded once at the end. Each result carries an
// error bound; when the bound straddles a rounding boundary, or the argument is out
// of the fast path's reach, the fixed-point evaluation decides.
#include "shapes/sine_cosine.h"

#include <cmath>

#include "shapes/sine_cosine_exact.h"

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

// Veltkamp's split and Dekker's exact product: no fused multiply-add, so every
// machine gets the same bits.
inline dd two_product(double a, double b) {
  const double ca = 134217729.0 * a, cb = 134217729.0 * b;
  const double ah = ca - (ca - a), al = a - ah;
  const double bh = cb - (cb - b), bl = b - bh;
  const double p = a * b;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline dd mul(dd a, dd b) {
  dd p = two_product(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return fast_two_sum(p.hi, p.lo);
}

// For sums without cancellation (|a + b| not far below max(|a|, |b|)).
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

// Taylor coefficients (-1)^j / (2j+1)! and (-1)^j / (2j)!, as double-doubles where
// they weigh above 2^-57 of the result and as doubles beyond.
constexpr dd SIN_DD[8] = {
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},  {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73}, {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},  {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97}, {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103}};
constexpr double SIN_TAIL[6] = {-0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66,  -0x1.761b41316381ap-75,
                                0x1.3f3ccdd165fa9p-84,  -0x1.d1ab1c2dccea3p-94, 0x1.259f98b4358adp-103};
constexpr dd COS_DD[8] = {{-0x1p-1, 0},
                          {0x1.5555555555555p-5, 0x1.5555555555555p-59},
                          {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
                          {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
                          {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
                          {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
                          {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
                          {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101}};
constexpr double COS_TAIL[7] = {-0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62,  -0x1.0ce396db7f853p-70,
                                0x1.f2cf01972f578p-80,  -0x1.88e85fc6a4e5ap-89, 0x1.0a18a2635085dp-98,
                                -0x1.3932c5047d60ep-108};

// sin r for |r| <= 0.786, z = r^2: the series to r^29, whose next term is below
// 2^-112 of the result.
dd sin_kernel(dd r, dd z) {
  double tail = SIN_TAIL[5];
  for (int j = 4; j >= 0; --j) tail = SIN_TAIL[j] + z.hi * tail;
  dd p = {tail, 0};
  for (int j = 7; j >= 0; --j) p = add(SIN_DD[j], mul(z, p));
  return add(r, mul(mul(r, z), p));
}

// cos r for |r| <= 0.786: the series to r^30, whose next term is below 2^-118.
dd cos_kernel(dd z) {
  double tail = COS_TAIL[6];
  for (int j = 5; j >= 0; --j) tail = COS_TAIL[j] + z.hi * tail;
  dd p = {tail, 0};
  for (int j = 7; j >= 0; --j) p = add(COS_DD[j], mul(z, p));
  return add(mul(z, p), 1.0);
}

// The argument x = k pi/2 + r, |r| <= pi/4 + 2^-30, for |x| <= FAST_LIMIT. Returns
// false when r is so close to zero that the reduction's error bound (2^-160
// absolute) is no longer small against it; those few go the exact way.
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

bool fast_sine_cosine(double x, double* s, double* c) {
  dd r;
  unsigned quadrant;
  if (!(std::fabs(x) <= FAST_LIMIT) || !reduce(x, &r, &quadrant)) return false;
  const dd z = mul(r, r);
  const dd sin_r = sin_kernel(r, z), cos_r = cos_kernel(z);
  const dd sin_x = quadrant == 0 ? sin_r : quadrant == 1 ? cos_r : quadrant == 2 ? neg(sin_r) : neg(cos_r);
  const dd cos_x = quadrant == 0 ? cos_r : quadrant == 1 ? neg(sin_r) : quadrant == 2 ? neg(cos_r) : sin_r;
  return round_certain(sin_x, s) && round_certain(cos_x, c);
}

bool fast_sine(double x, double* s) {
  dd r;
  unsigned quadrant;
  if (!(std::fabs(x) <= FAST_LIMIT) || !reduce(x, &r, &quadrant)) return false;
  const dd z = mul(r, r);
  const dd v = (quadrant & 1) ? cos_kernel(z) : sin_kernel(r, z);
  return round_certain(quadrant & 2 ? neg(v) : v, s);
}

bool fast_cosine(double x, double* c) {
  dd r;
  unsigned quadrant;
  if (!(std::fabs(x) <= FAST_LIMIT) || !reduce(x, &r, &quadrant)) return false;
  const dd z = mul(r, r);
  const dd v = (quadrant & 1) ? sin_kernel(r, z) : cos_kernel(z);
  return round_certain((quadrant + 1) & 2 ? neg(v) : v, c);
}

// Below 2^-27, sin x rounds to x and cos x to 1 (x^2/2 < 2^-55); returning them
// unchanged also keeps subnormal arguments from raising underflow.
constexpr double TINY = 0x1p-27;

}  // namespace

void sine_cosine(double x, double* s, double* c) {
  if (std::fabs(x) < TINY) {
    *s = x;
    *c = 1.0;
  } else if (!std::isfinite(x)) {
    *s = *c = x - x;
  } else if (!fast_sine_cosine(x, s, c)) {
    sine_cosine_exact(x, s, c);
  }
}

double sine(double x) {
  double s, c;
  if (std::fabs(x) < TINY) return x;
  if (!std::isfinite(x)) return x - x;
  if (fast_sine(x, &s)) return s;
  sine_cosine_exact(x, &s, &c);
  return s;
}

double cosine(double x) {
  double s, c;
  if (std::fabs(x) < TINY) return 1.0;
  if (!std::isfinite(x)) return x - x;
  if (fast_cosine(x, &c)) return c;
  sine_cosine_exact(x, &s, &c);
  return c;
}
