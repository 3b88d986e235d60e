// A "% W.3f" field of a value below 999 in a width of at most eight, the records'
// common case, as one little-endian word of its characters: a test, and the field
// from two table words. The fast path of output/fixed_format.h, which gives every
// other value its field.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace fixed_format_detail {

// ".000" to ".999" in the high half of a little-endian word each, where a field's
// word (below) takes them.
struct fraction_words {
  uint64_t word[1000];
  constexpr fraction_words() : word{} {
    for (int i = 0; i < 1000; ++i) {
      const uint64_t text = uint64_t('.') | uint64_t('0' + i / 100) << 8 | uint64_t('0' + i / 10 % 10) << 16 |
                            uint64_t('0' + i % 10) << 24;
      word[i] = text << 32;
    }
  }
};
inline constexpr fraction_words FRACTIONS;

// "   0" to " 999" and "  -0" to "-999": the sign and the digits of a whole part
// below 1000, right-aligned in four bytes; a part's two texts lie side by side.
struct whole_part_texts {
  char text[1000][2][4];
  constexpr whole_part_texts() : text{} {
    for (int i = 0; i < 1000; ++i) {
      for (int negative = 0; negative < 2; ++negative) {
        char* t = text[i][negative];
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
// and the fraction, in one little-endian word; shifting it drops the blanks the
// field has no room for, and the bytes it shifts in lie past the field's end.
inline uint64_t short_thousandths(unsigned thousandths, bool negative, int length) {
  const unsigned integer = thousandths / 1000;
  const unsigned fraction = thousandths - integer * 1000;
  uint32_t whole_part;
  std::memcpy(&whole_part, WHOLE_PARTS.text[integer][negative], 4);
  return (whole_part | FRACTIONS.word[fraction]) >> (8 * (8 - length));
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

// The field of a value below 999 in magnitude in width (at most eight), the common
// case, as one little-endian word of its characters and their count; false, with
// nothing set, for other values and widths. Inline, since the records' widths are
// constants: a test, and the field from two table words.
struct short_field {
  uint64_t text;
  int length;
};

inline bool make_short_field(float value, int width, short_field* field) {
  const double magnitude = std::fabs(double(value));
  if (__builtin_expect(!(magnitude < 999.0 && width <= 8), 0)) return false;
  // A float times 1000 is exact in a double. Below 2^52, adding 2^52 rounds it to a
  // whole number in the default mode, ties to even, and leaves that number as the
  // low 52 bits of the sum.
  const double shifted = magnitude * 1000.0 + 0x1p52;
  uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  field->length = fixed_format_detail::short_field_length(magnitude, width);
  field->text = fixed_format_detail::short_thousandths(unsigned(bits), std::signbit(value), field->length);
  return true;
}

inline bool make_short_field(double value, int width, short_field* field) {
  const double magnitude = std::fabs(value);
  if (__builtin_expect(!(magnitude < 999.0 && width <= 8), 0)) return false;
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
  field->length = fixed_format_detail::short_field_length(magnitude, width);
  field->text = fixed_format_detail::short_thousandths(thousandths, (bits >> 63) != 0, field->length);
  return true;
}

// A field's word stored whole: the bytes past its length are written over next.
inline char* put_short_field(char* out, const short_field& field) {
  std::memcpy(out, &field.text, sizeof field.text);
  return out + field.length;
}
