// Sine and cosine correctly rounded to double, so that every machine computes
// the same geometry whatever its C library does.
#pragma once

// Correctly rounded (to nearest, ties to even) for every finite argument.
// Infinite or NaN arguments give NaN. Only the inexact flag is ever raised
// for a finite argument.
double sine(double x);
double cosine(double x);

// Both at once, sharing the argument reduction.
void sine_cosine(double x, double* s, double* c);
