// The generators' precision rule in one place: formulas are evaluated in the 80-bit
// extended format and rounded to a 32-bit float where a value is stored.
#pragma once

#include "run/run_state.h"

using extended = long double;

static_assert(sizeof(extended) > sizeof(double), "the formulas need 80-bit long double");

// The one rounding of a formula's result to its 32-bit store. The empty asm pins
// the computation where the code has it: the optimizer may neither drop a result
// that goes unused (a row of no cells) nor move it past a write, so a floating-point
// exception is raised, and the run stopped, where the formulas raise it.
inline float narrow(extended value) {
  const float stored = static_cast<float>(value);
  asm volatile("" : : "x"(stored) : "memory");
  return stored;
}

// A 16-bit index times a 32-bit step; the product is exact in a double.
inline double angle(int index, float step) { return double(index) * double(step); }

// A point plus the offset, each sum rounded to 32 bits: what sphere and cone records get.
inline point3 shifted(const point3& p) {
  return {narrow(extended(p.x) + run.offset.x), narrow(extended(p.y) + run.offset.y),
          narrow(extended(p.z) + run.offset.z)};
}

// A point plus the offset at double precision, never rounded to 32 bits: what
// polygon vertices get.
inline point3d shifted_wide(const point3& p) {
  return {double(extended(p.x) + run.offset.x), double(extended(p.y) + run.offset.y),
          double(extended(p.z) + run.offset.z)};
}
