// The "% W.3f" field of the record formats, without the printf family.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace fixed_format_detail {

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
inline constexpr fraction_texts FRACTIONS;

// "   0" to " 999" and "  -0" to "-999": the sign and the digits of a whole part
// below 1000, right-aligned in four bytes.
struct whole_part_texts {
  char text[2][1000][4];
  constexpr whole_part_texts() : text{} {
    for (int negative = 0; negative < 2; ++negative) {
      for (int i = 0; i < 1000; ++i) {
        char* t = text[negative][i];
        t[0] = t[1] = t[2] = ' ';
        int at = 3;
        int rest = i;
        do {
          t[at--] = char('0' + rest % 10);
          rest /= 10;
        } while (rest != 0);
        t[at] = negative ? '-' : ' ';
      }
    }
  }
};
inline constexpr whole_part_texts WHOLE_PARTS;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a field is laid out in a little-endian word");

// The field of a whole number of thousandths below 1,000,000, length characters
// long (at most eight), the common case: the sign and whole part, then the point
// and the fraction, in one word; shifting it drops the blanks the field has no
// room for, and the bytes it shifts in lie past the field's end.
inline void put_short_thousandths(char* out, unsigned thousandths, bool negative, int length) {
  const unsigned integer = thousandths / 1000;
  const unsigned fraction = thousandths - integer * 1000;
  uint32_t whole_part, point_and_fraction;
  std::memcpy(&whole_part, WHOLE_PARTS.text[negative][integer], 4);
  std::memcpy(&point_and_fraction, FRACTIONS.text[fraction], 4);
  const uint64_t field = (uint64_t(whole_part) | uint64_t(point_and_fraction) << 32) >> (8 * (8 - length));
  std::memcpy(out, &field, 8);
}

// The smallest doubles whose thousandths round to 10,000 and to 100,000 (9.9995
// and 99.9995 lie between two doubles).
constexpr double TEN_IN_THOUSANDTHS = 0x1.3ffbe76c8b43ap+3;
constexpr double HUNDRED_IN_THOUSANDTHS = 0x1.8fff7ced91688p+6;

// The length of the field of a magnitude below 999 in width (at most eight): the
// width, or the sign, the whole part's digits and four more when they need more.
// Found from the magnitude itself rather than from its digits: each record's
// fields are laid out one after the other, so this is the one step of a field's
// work that the next field waits for. Spelled out for the records' widths, which
// are constants, so that each folds to a test or nothing.
inline int short_field_length(double magnitude, int width) {
  if (width >= 8) return width;
  if (width == 7) return 7 + (magnitude >= HUNDRED_IN_THOUSANDTHS);
  const int length = 6 + (magnitude >= TEN_IN_THOUSANDTHS) + (magnitude >= HUNDRED_IN_THOUSANDTHS);
  return length > width ? length : width;
}

}  // namespace fixed_format_detail

// Inline, since the records' widths are constants and most of their values lie
// below 999: a test, and the field from two table words.
inline char* format_fixed3(char* out, float value, int width) {
  const double magnitude = std::fabs(double(value));
  if (__builtin_expect(magnitude < 999.0 && width <= 8, 1)) {
    // A float times 1000 is exact in a double. Below 2^52, adding 2^52 rounds it to a
    // whole number in the default mode, ties to even, and leaves that number as the
    // low 52 bits of the sum.
    const double shifted = magnitude * 1000.0 + 0x1p52;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const int length = fixed_format_detail::short_field_length(magnitude, width);
    fixed_format_detail::put_short_thousandths(out, unsigned(bits), std::signbit(value), length);
    return out + length;
  }
  return format_fixed3_of_any(out, value, width);
}

inline char* format_fixed3(char* out, double value, int width) {
  const double magnitude = std::fabs(value);
  if (__builtin_expect(magnitude < 999.0 && width <= 8, 1)) {
    // A double times 1000 is not exact in a double, so the rounding is done on the
    // integers: value is significand * 2^-shift, and significand * 1000 fits 63 bits.
    // Below 2^-11, which rounds to 0, the shift would pass 63.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased_exponent = int(bits >> 52) & 0x7ff;
    unsigned thousandths = 0;
    if (biased_exponent > 1011) {
      const uint64_t product = ((bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52) * 1000;
      const int shift = 1075 - biased_exponent;
      const uint64_t kept = product >> shift;
      const uint64_t rest = product & ((uint64_t(1) << shift) - 1);
      const uint64_t half = uint64_t(1) << (shift - 1);
      thousandths = unsigned(kept + uint64_t((rest > half) | ((rest == half) & kept)));
    }
    const int length = fixed_format_detail::short_field_length(magnitude, width);
    fixed_format_detail::put_short_thousandths(out, thousandths, (bits >> 63) != 0, length);
    return out + length;
  }
  return format_fixed3_of_any(out, value, width);
}
