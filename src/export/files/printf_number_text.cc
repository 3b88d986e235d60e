// The digits come from "%.*e", which rounds correctly: at the fewest digits that
// read back, it gives the closest such text, as to_chars chooses. Only where the
// value is a power of two, whose neighbour below lies half as far as the one
// above, may the text one step up in the last digit read back where the closest
// does not; that one is tried too.
#include "export/files/printf_number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A finite nonzero value's shortest decimal digits, without sign or point, and the
// power of ten of the first.
struct decimal {
  char digits[20];
  int count;
  int exponent;
};

// The digits and exponent of "%.*e" text, as in "-1.25e+07".
decimal parse_scientific(const char* text) {
  decimal d{};
  const char* p = text;
  if (*p == '-') ++p;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

// The text of d in scientific form, as "%.*e" writes it: the exponent with its sign
// and at least two digits.
int scientific(char* out, const decimal& d) {
  int n = 0;
  out[n++] = d.digits[0];
  if (d.count > 1) {
    out[n++] = '.';
    std::memcpy(out + n, d.digits + 1, size_t(d.count - 1));
    n += d.count - 1;
  }
  return n + std::snprintf(out + n, 8, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
}

// d one unit up in its last digit, carrying; a carry out of the first digit steps
// the exponent.
decimal one_step_up(decimal d) {
  int i = d.count - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits[0] = '1';
    ++d.exponent;
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

template <typename Float>
bool reads_back(const char* text, Float value) {
  if constexpr (sizeof(Float) == sizeof(float)) {
    return std::strtof(text, nullptr) == value;
  } else {
    return std::strtod(text, nullptr) == value;
  }
}

template <typename Float>
decimal shortest_digits(Float value, int most_digits) {
  int binade;
  const bool power_of_two = std::fabs(std::frexp(value, &binade)) == Float(0.5);
  char text[40];
  for (int count = 1;; ++count) {
    std::snprintf(text, sizeof text, "%.*e", count - 1, double(value));
    if (count == most_digits || reads_back(text, value)) return parse_scientific(text);
    if (power_of_two) {
      const decimal up = one_step_up(parse_scientific(text));
      char up_text[40];
      up_text[0] = value < 0 ? '-' : '+';
      up_text[1 + scientific(up_text + 1, up)] = '\0';
      if (up.count == count && reads_back(up_text, value)) return up;
    }
  }
}

template <typename Float>
char* shortest(char* first, char* last, Float value, int most_digits) {
  char text[400];
  int n;
  if (!std::isfinite(value) || value == 0) {
    n = std::snprintf(text, sizeof text, "%g", double(value));
  } else {
    const decimal d = shortest_digits(value, most_digits);
    char* out = text;
    if (value < 0) *out++ = '-';
    char scientific_text[32];
    const int scientific_length = scientific(scientific_text, d);
    // Fixed: an integer's exact digits; digits with the point inside; or "0." and
    // zeros before them.
    int fixed_length;
    if (d.exponent >= d.count - 1) {
      fixed_length = d.exponent + 1;
    } else if (d.exponent >= 0) {
      fixed_length = d.count + 1;
    } else {
      fixed_length = d.count + 1 - d.exponent;
    }
    if (fixed_length > scientific_length) {
      std::memcpy(out, scientific_text, size_t(scientific_length));
      out += scientific_length;
    } else if (d.exponent >= d.count - 1) {
      out += std::snprintf(out, sizeof text - 1, "%.0f", std::fabs(double(value)));
    } else if (d.exponent >= 0) {
      std::memcpy(out, d.digits, size_t(d.exponent) + 1);
      out += d.exponent + 1;
      *out++ = '.';
      std::memcpy(out, d.digits + d.exponent + 1, size_t(d.count - d.exponent - 1));
      out += d.count - d.exponent - 1;
    } else {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -d.exponent - 1; ++i) *out++ = '0';
      std::memcpy(out, d.digits, size_t(d.count));
      out += d.count;
    }
    n = int(out - text);
  }
  if (n > last - first) n = int(last - first);
  std::memcpy(first, text, size_t(n));
  return first + n;
}

}  // namespace

char* printf_shortest_text(char* first, char* last, double value) { return shortest(first, last, value, 17); }

char* printf_shortest_text(char* first, char* last, float value) { return shortest(first, last, value, 9); }

char* printf_general_text(char* first, char* last, double value, int precision) {
  char text[400];
  int n = std::snprintf(text, sizeof text, "%.*g", precision, value);
  if (n > last - first) n = int(last - first);
  std::memcpy(first, text, size_t(n));
  return first + n;
}
