// The reference through libquadmath (GCC's __float128).
#include <quadmath.h>

#include <cmath>

#include "sine_reference.h"

namespace {

// v rounded to double, unless v lies within 2^-105 of its size of the midpoint between
// two doubles, where an error of a few 113-bit ulps could flip the rounding.
bool round_certain(__float128 v, double* out) {
  const double d = double(v);
  const __float128 below = (__float128(d) + __float128(std::nextafter(d, -INFINITY))) / 2;
  const __float128 above = (__float128(d) + __float128(std::nextafter(d, INFINITY))) / 2;
  const __float128 tolerance = fabsq(v) * __float128(0x1p-105);
  *out = d;
  return fabsq(v - below) > tolerance && fabsq(v - above) > tolerance;
}

}  // namespace

bool have_quad_reference() { return true; }

bool quad_reference(double x, double* s, double* c) {
  return round_certain(sinq(__float128(x)), s) && round_certain(cosq(__float128(x)), c);
}
