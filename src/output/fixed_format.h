// The "% W.3f" field of the record formats, without the printf family: the short
// fields of output/short_fields.h where they serve, an exact integer path or printf
// for the rest (fixed_format.cc).
#pragma once

#include "output/short_fields.h"

// Writes value as printf's "% W.3f" does: a minus sign for a negative value (negative
// zero and values that round to zero included) or a space, three decimals rounded
// to nearest with ties to even on the exact binary value, right-aligned in at least
// width characters and wider when needed. Returns the end of what was written, at
// most 48 characters for any finite value below 1e40; out needs that much room
// whatever the value. Raises no floating-point exception but "inexact".
inline char* format_fixed3(char* out, float value, int width);
inline char* format_fixed3(char* out, double value, int width);

// Every value, in any width: the paths the inline ones leave their rare values to.
char* format_fixed3_of_any(char* out, float value, int width);
char* format_fixed3_of_any(char* out, double value, int width);

inline char* format_fixed3(char* out, float value, int width) {
  short_field field;
  if (make_short_field(value, width, &field)) return put_short_field(out, field);
  return format_fixed3_of_any(out, value, width);
}

inline char* format_fixed3(char* out, double value, int width) {
  short_field field;
  if (make_short_field(value, width, &field)) return put_short_field(out, field);
  return format_fixed3_of_any(out, value, width);
}
