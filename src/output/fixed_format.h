// The "% W.3f" field of the record formats, without the printf family.
#pragma once

// Writes value as printf's "% W.3f" does: a minus sign for a negative value (negative
// zero and values that round to zero included) or a space, three decimals rounded
// to nearest with ties to even on the exact binary value, right-aligned in at least
// width characters and wider when needed. Returns the end of what was written, at
// most 48 characters for any finite value below 1e40; out needs that much room
// whatever the value. Raises no floating-point exception but "inexact".
char* format_fixed3(char* out, float value, int width);
char* format_fixed3(char* out, double value, int width);
