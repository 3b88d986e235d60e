// Fixed-point fields with three decimals: an exact integer path for ordinary
// magnitudes, printf for the rest.
#include "output/fixed_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// ".000" to ".999", four bytes each.
struct fraction_texts {
  char text[1000][4];
  constexpr fraction_texts() : text{} {
    for (int i = 0; i < 1000; ++i) {
      text[i][0] = '.';
      text[i][1] = char('0' + i / 100);
      text[i][2] = char('0' + i / 10 % 10);
      text[i][3] = char('0' + i % 10);
    }
  }
};
constexpr fraction_texts FRACTIONS;

// "00" to "99", two bytes each.
struct digit_pairs {
  char text[100][2];
  constexpr digit_pairs() : text{} {
    for (int i = 0; i < 100; ++i) {
      text[i][0] = char('0' + i / 10);
      text[i][1] = char('0' + i % 10);
    }
  }
};
constexpr digit_pairs PAIRS;

// The field of a value already rounded to a whole number of thousandths.
char* put_thousandths(char* out, uint64_t thousandths, bool negative, int width) {
  const char sign = negative ? '-' : ' ';
  if (thousandths < 1000000) {
    // Below 1000, the common case: at most eight characters, laid over eight blanks.
    const unsigned integer = unsigned(thousandths) / 1000;
    const unsigned fraction = unsigned(thousandths) - integer * 1000;
    const int digits = 1 + (integer >= 10) + (integer >= 100);
    const int length = digits + 5 > width ? digits + 5 : width;
    std::memcpy(out, "        ", 8);
    char* const point = out + length - 4;
    std::memcpy(point, FRACTIONS.text[fraction], 4);
    std::memcpy(point - 2, PAIRS.text[integer % 100], 2);
    if (digits == 3) point[-3] = char('0' + integer / 100);
    point[-1 - digits] = sign;
    return out + length;
  }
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
  std::memcpy(point, FRACTIONS.text[fraction], 4);
  return point + 4;
}

// Huge values and infinities are rare enough for printf itself, which prints the
// exact value and raises no exception doing so.
char* format_wide(char* out, double value, int width) {
  return out + std::snprintf(out, 48, "% *.3f", width, value);
}

}  // namespace

char* format_fixed3(char* out, float value, int width) {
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

char* format_fixed3(char* out, double value, int width) {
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
