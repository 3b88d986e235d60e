// The extended format in software, where long double is another format. Its
// operations raise soft_fp_flags, which the floating-point watch reads with the
// hardware's flags.
#pragma once

#include "shapes/soft_extended.h"

using extended = soft_extended;

// The one rounding of a formula's result to its 32-bit store. An operation that
// raises writes the flags word, so the optimizer keeps it before the stop's test.
inline float narrow(extended value) { return static_cast<float>(value); }

// A float plus a float in the extended format, rounded to float and to double.
inline float narrow_sum(float a, float b) { return float_sum_to_float(a, b); }
inline double wide_sum(float a, float b) { return float_sum_to_double(a, b); }

// A double times a float in the extended format, rounded to float.
inline float narrow_product(double a, float b) { return product_to_float(a, b); }
