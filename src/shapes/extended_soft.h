// The extended format in software, where long double is another format. Its
// operations raise soft_fp_flags, which the floating-point watch reads with the
// hardware's flags.
#pragma once

#include "shapes/soft_extended.h"

using extended = soft_extended;

// The one rounding of a formula's result to its 32-bit store. An operation that
// raises writes the flags word, so the optimizer keeps it before the stop's test.
inline float narrow(extended value) { return static_cast<float>(value); }
