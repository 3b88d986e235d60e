// ext80, the formulas' number: the 80-bit extended format (64-bit significand,
// round to nearest), with the one rounding of a result to its 32-bit store.
// Formulas are evaluated in it and rounded to a float where a value is stored, so
// every machine stores the same bits.
//
// The build chooses the implementation by the include directory it adds:
// numbers/hardware/ext80_format.h (long double, where it is the 80-bit format) or
// numbers/soft/ext80_format.h (numbers/soft_ext80.h elsewhere). Both define
//   ext80                      the type, from float, double and int, with + - * /
//   narrow(ext80)              the rounding to a 32-bit float
//   narrow_sum(float, float)   a + b in ext80, rounded to float
//   double_sum(float, float)   a + b in ext80, rounded to double
//   narrow_product(double, float)  a * b in ext80, rounded to float
#pragma once

#include "ext80_format.h"
