// Numbers in typed answers, read as formatted input reads "%d" and "%f", in decimal
// forms only: no hexadecimal, no "inf", "nan" or "infinity".
#pragma once

#include <cstdint>

// Skips white space and reads an optional sign and decimal digits. Stores the value
// modulo 65536 read as signed, as a 16-bit count holds it, and returns the end of
// the number; returns nullptr and leaves *target as it was when no number is there.
const char* scan_int16(const char* text, int16_t* target);

// Skips white space and reads an optional sign, digits with an optional decimal
// point and fraction (at least one digit in all) and an optional exponent. Stores
// the nearest float (an infinity of its sign when too large) and returns the end
// of the number; returns nullptr and leaves *target as it was when there is none.
// Raises no floating-point exception flag.
const char* scan_float(const char* text, float* target);

// Reads up to three such numbers, with any white space or none between them, into
// x, y and z in that order; stops at the first that cannot be read, leaving that
// target and the ones after it as they were.
void scan_xyz(const char* text, float* x, float* y, float* z);
