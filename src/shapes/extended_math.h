// The generators' precision rule in one place: formulas are evaluated in the 80-bit
// extended format and rounded to a 32-bit float where a value is stored. The build
// chooses the format's implementation: the hardware's long double where it is the
// 80-bit format, the software one elsewhere.
#pragma once

#include "run/run_state.h"
#include EXTENDED_HEADER

// A 16-bit index times a 32-bit step; the product is exact in a double.
inline double angle(int index, float step) { return double(index) * double(step); }

// A point plus the offset, each sum rounded to 32 bits: what sphere and cone records get.
inline point3 shifted(const point3& p) {
  return {narrow_sum(p.x, run.offset.x), narrow_sum(p.y, run.offset.y), narrow_sum(p.z, run.offset.z)};
}

// A point plus the offset at double precision, never rounded to 32 bits: what
// polygon vertices get.
inline point3d shifted_wide(const point3& p) {
  return {wide_sum(p.x, run.offset.x), wide_sum(p.y, run.offset.y), wide_sum(p.z, run.offset.z)};
}
