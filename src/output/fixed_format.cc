// Fixed-point fields with three decimals: an exact integer path for ordinary
// magnitudes, std::to_chars for the rest.
#include "output/fixed_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

char* pad_and_copy(char* out, const char* text, int length, int width) {
  for (int i = length; i < width; ++i) *out++ = ' ';
  std::memcpy(out, text, length);
  return out + length;
}

// Huge values, infinities and NaNs: to_chars prints them exactly as printf would.
char* format_wide(char* out, double value, int width) {
  char text[400];
  text[0] = ' ';
  const auto result = std::to_chars(text + 1, text + sizeof text, value, std::chars_format::fixed, 3);
  const char* start = text[1] == '-' ? text + 1 : text;
  return pad_and_copy(out, start, int(result.ptr - start), width);
}

}  // namespace

char* format_fixed3(char* out, double value, int width) {
  // Below 9e15 the value times 1000 fits an int64. In the 64-bit significand of the
  // extended format that product is exact for every double, so rounding it to an
  // integer in the default mode is the ties-to-even rounding of the exact value.
  if (!std::isfinite(value) || !(std::fabs(value) < 9e15)) return format_wide(out, value, width);
  const long double scaled = std::fabs(static_cast<long double>(value) * 1000);
  uint64_t thousandths = static_cast<uint64_t>(std::llrint(scaled));

  char text[24];
  char* p = text + sizeof text;
  for (int i = 0; i < 3; ++i) {
    *--p = char('0' + thousandths % 10);
    thousandths /= 10;
  }
  *--p = '.';
  do {
    *--p = char('0' + thousandths % 10);
    thousandths /= 10;
  } while (thousandths != 0);
  *--p = std::signbit(value) ? '-' : ' ';
  return pad_and_copy(out, p, int(text + sizeof text - p), width);
}
