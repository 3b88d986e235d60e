// The extended format in hardware: long double, where the compiler's long double is
// the 80-bit format (the build checks its significand's width). Included through
// numbers/ext80.h, which the build points here or at numbers/soft/ext80_format.h.
#pragma once

#include <cfloat>

#include "numbers/double_shortcuts.h"

using ext80 = long double;

static_assert(LDBL_MANT_DIG == 64, "the hardware extended format needs the 80-bit long double");

// The one rounding of a formula's result to its 32-bit store. The empty asm pins
// the computation where the code has it: a volatile asm is never dropped, even
// for a result that goes unused (a row of no cells), nor moved across the calls
// that write the records, and it needs the rounded value first; so a
// floating-point exception is raised, and the run stopped, where the formulas
// raise it. It claims no memory, so the values it sees may stay in registers.
inline float narrow(ext80 value) {
  const float stored = static_cast<float>(value);
  asm volatile("" : : "x"(stored));
  return stored;
}

// The rounding of a double that already holds a formula's result, pinned as narrow
// pins its own.
inline float narrow_double(double value) {
  const float stored = static_cast<float>(value);
  asm volatile("" : : "x"(stored));
  return stored;
}

// A float plus a float in the extended format, rounded to float and to double. The
// compiler forms the first with one float addition, which rounds alike, since the
// extended format has more than twice a float's bits and two more. The second stays
// with the x87 unit: testing whether a double holds the sum exactly costs more than
// the unit's sum does.
inline float narrow_sum(float a, float b) { return narrow(ext80(a) + b); }
inline double double_sum(float a, float b) { return double(ext80(a) + b); }

// A double times a float in the extended format, rounded to float: a sine or cosine
// times a radius. The x87 unit's product, stored to memory and loaded back, is kept
// for the few products a double cannot round alike (numbers/double_shortcuts.h).
// There, the empty asm makes the float's widening part of each product: hoisted out
// of a loop, the widened radius would be kept across the loop's calls as an 80-bit
// spill, whose loads and stores cost more than the product.
[[gnu::noinline]] inline float narrow_product_in_extended(double a, float b) {
  asm("" : "+x"(b));
  return narrow(a * ext80(b));
}

inline float narrow_product(double a, float b) {
  const double product = a * double(b);
  if (__builtin_expect(product_rounds_to_float_alike(product), 1)) return narrow_double(product);
  return narrow_product_in_extended(a, b);
}
