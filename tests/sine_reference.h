// An independent reference for the sine and cosine tests: the quadruple-precision
// library where the compiler has one, rounded to double only where that is certain.
#pragma once

// Whether this build has the quadruple-precision reference.
bool have_quad_reference();

// sin x and cos x rounded to double from 113-bit values; false when the reference
// is missing or a value lies too near a rounding boundary to round with certainty.
bool quad_reference(double x, double* s, double* c);
