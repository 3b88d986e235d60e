// The file's own fixed-point form ("-12.345") read directly; anything else
// through strtod, so that nothing strtod accepts is refused.
#include "export/read/decimal_text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const double POWERS_OF_TEN[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool parse_by_strtod(std::string_view word, double& value) {
  const std::string text(word);  // strtod wants a terminated string
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

bool parse_decimal(std::string_view word, double& value) {
  // At most 15 digits make an integer below 2^53, and 10^15 is a double too, so
  // their quotient is the correctly rounded value of the decimal, as strtod's is.
  const char* p = word.data();
  const char* const end = p + word.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  const char* const whole_start = p;
  while (p != end && unsigned(*p - '0') < 10) digits = digits * 10 + unsigned(*p++ - '0');
  const long whole = p - whole_start;
  long fraction = 0;
  if (p != end && *p == '.') {
    const char* const fraction_start = ++p;
    while (p != end && unsigned(*p - '0') < 10) digits = digits * 10 + unsigned(*p++ - '0');
    fraction = p - fraction_start;
  }
  // ".5", "5." and "5.e3" are left to strtod, with everything else uncommon.
  if (p != end || whole == 0 || (p[-1] == '.') || whole + fraction > 15) return parse_by_strtod(word, value);
  const double magnitude = double(digits) / POWERS_OF_TEN[fraction];
  value = negative ? -magnitude : magnitude;
  return true;
}

bool parse_count(std::string_view text, long long& value) {
  const std::string digits(text);
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(digits.c_str(), &end, 10);
  return !digits.empty() && end == digits.c_str() + digits.size() && errno == 0 && value >= 0;
}
