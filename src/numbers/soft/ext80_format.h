// The extended format in software, where long double is another format. Its
// operations raise soft_fp_flags, which the floating-point stop reads with the
// hardware's flags. Included through numbers/ext80.h, which the build points here
// or at numbers/hardware/ext80_format.h.
#pragma once

#include "numbers/soft_ext80.h"

using ext80 = soft_ext80;

// The one rounding of a formula's result to its 32-bit store. An operation that
// raises writes the flags word, so the optimizer keeps it before the stop's test.
inline float narrow(ext80 value) { return static_cast<float>(value); }

// A float plus a float in the extended format, rounded to float and to double.
inline float narrow_sum(float a, float b) { return float_sum_to_float(a, b); }
inline double double_sum(float a, float b) { return float_sum_to_double(a, b); }

// A double times a float in the extended format, rounded to float.
inline float narrow_product(double a, float b) { return product_to_float(a, b); }
