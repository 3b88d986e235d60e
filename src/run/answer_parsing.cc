// The number grammar of the answers. The extent of a number is found here, and
// only its decimal text is handed to strtof for the correctly rounded conversion.
#include "run/answer_parsing.h"

#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_space(const char* p) {
  while (is_space(*p)) ++p;
  return p;
}

const char* skip_sign(const char* p) { return *p == '+' || *p == '-' ? p + 1 : p; }

const char* skip_digits(const char* p) {
  while (is_digit(*p)) ++p;
  return p;
}

}  // namespace

const char* scan_int16(const char* text, int16_t* target) {
  const char* start = skip_space(text);
  const char* digits = skip_sign(start);
  const char* end = skip_digits(digits);
  if (end == digits) return nullptr;
  uint16_t value = 0;
  for (const char* p = digits; p != end; ++p) value = uint16_t(value * 10u + unsigned(*p - '0'));
  if (*start == '-') value = uint16_t(0u - value);
  *target = int16_t(value);
  return end;
}

const char* scan_float(const char* text, float* target) {
  const char* start = skip_space(text);
  const char* p = skip_sign(start);
  const char* integer_end = skip_digits(p);
  const char* end = integer_end;
  if (*end == '.') end = skip_digits(end + 1);
  if (end - p == 0 || (end - p == 1 && *p == '.')) return nullptr;
  if (*end == 'e' || *end == 'E') {
    const char* exponent = skip_sign(end + 1);
    const char* exponent_end = skip_digits(exponent);
    if (exponent_end != exponent) end = exponent_end;
  }
  // An answer line is at most 129 characters, so its number fits here.
  char number[130];
  const size_t length = size_t(end - start);
  if (length >= sizeof number) return nullptr;
  std::memcpy(number, start, length);
  number[length] = '\0';
  // The conversion flags overflow for too large a number; that is an answer, not a
  // failure of the shapes' arithmetic, so the flags are kept as they were. Only
  // the flags it raised are cleared: saving and setting them whole is broken in
  // MinGW-w64's runtime, which unmasks the SSE exceptions on the way.
  const int raised_before = std::fetestexcept(FE_ALL_EXCEPT);
  *target = std::strtof(number, nullptr);
  std::feclearexcept(FE_ALL_EXCEPT & ~raised_before);
  return end;
}

void scan_xyz(const char* text, float* x, float* y, float* z) {
  for (float* target : {x, y, z}) {
    text = scan_float(text, target);
    if (text == nullptr) return;
  }
}
