// The slow, multi-precision sine and cosine behind the double-double ones: for the
// arguments whose fast result is too close to a rounding boundary to round, for
// those that fall extremely close to a multiple of pi/2, and for huge arguments.
#pragma once

// Sine and cosine of a finite x with |x| >= 2^-27, each rounded to nearest, ties
// to even, from a fixed-point value with 320 fraction bits: x times 2/pi reduced
// modulo 4 from 1536 bits of 2/pi (enough for every finite double), then Taylor
// series on [-pi/4, pi/4]. Integer arithmetic only, so no floating-point flag.
void sine_cosine_exact(double x, double* s, double* c);
