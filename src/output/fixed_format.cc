// Fixed-point fields with three decimals: an exact integer path for ordinary
// magnitudes, printf for the rest.
#include "output/fixed_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

using fixed_format_detail::FRACTIONS;
using fixed_format_detail::short_thousandths;

namespace {

// The field of a value already rounded to a whole number of thousandths, 1000 or
// more or in a field wider than eight characters.
[[gnu::noinline]] char* put_wide_thousandths(char* out, uint64_t thousandths, bool negative, int width) {
  const char sign = negative ? '-' : ' ';
  uint64_t integer = thousandths / 1000;
  const unsigned fraction = unsigned(thousandths - integer * 1000);
  int digits = 1;
  for (uint64_t rest = integer; rest >= 10; rest /= 10) ++digits;
  for (int pad = width - (digits + 5); pad > 0; --pad) *out++ = ' ';
  *out++ = sign;
  char* const point = out + digits;
  char* p = point;
  do {
    *--p = char('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  const uint32_t point_and_fraction = uint32_t(FRACTIONS.word[fraction] >> 32);
  std::memcpy(point, &point_and_fraction, 4);
  return point + 4;
}

// The field of a value already rounded to a whole number of thousandths.
char* put_thousandths(char* out, uint64_t thousandths, bool negative, int width) {
  if (thousandths < 1000000 && width <= 8) {
    const int integer = int(thousandths / 1000);
    const int digits_and_more = 6 + (integer >= 10) + (integer >= 100);
    const int length = digits_and_more > width ? digits_and_more : width;
    const uint64_t field = short_thousandths(unsigned(thousandths), negative, length);
    std::memcpy(out, &field, sizeof field);
    return out + length;
  }
  return put_wide_thousandths(out, thousandths, negative, width);
}

// Huge values and infinities are rare enough for printf itself, which prints the
// exact value and raises no exception doing so.
char* format_wide(char* out, double value, int width) {
  return out + std::snprintf(out, 48, "% *.3f", width, value);
}

}  // namespace

char* format_fixed3_of_any(char* out, float value, int width) {
  const double wide = value;
  if (!std::isfinite(wide) || std::fabs(wide) >= 4e12) return format_wide(out, wide, width);
  // A float times 1000 is exact in a double. Below 2^52, adding 2^52 rounds it to a
  // whole number in the default mode, ties to even, and leaves that number as the
  // low 52 bits of the sum.
  const double shifted = std::fabs(wide) * 1000.0 + 0x1p52;
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  return put_thousandths(out, bits & ((uint64_t(1) << 52) - 1), std::signbit(wide), width);
}

char* format_fixed3_of_any(char* out, double value, int width) {
  if (!std::isfinite(value) || std::fabs(value) >= 4e15) return format_wide(out, value, width);
  // A double times 1000 is not exact in a double, so the rounding is done on the
  // integers: value is significand * 2^exponent, with a negative exponent below
  // 4e15, and significand * 1000 fits 63 bits.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased_exponent = int(bits >> 52) & 0x7ff;
  uint64_t significand = bits & ((uint64_t(1) << 52) - 1);
  if (biased_exponent != 0) significand |= uint64_t(1) << 52;
  const int shift = biased_exponent != 0 ? 1075 - biased_exponent : 1074;
  const uint64_t product = significand * 1000;
  uint64_t thousandths = 0;  // below a half when shifted out entirely
  if (shift < 64) {
    thousandths = product >> shift;
    const uint64_t rest = product & ((uint64_t(1) << shift) - 1);
    const uint64_t half = uint64_t(1) << (shift - 1);
    thousandths += uint64_t((rest > half) | ((rest == half) & (thousandths & 1)));
  }
  return put_thousandths(out, thousandths, (bits >> 63) != 0, width);
}
