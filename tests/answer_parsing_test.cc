// The number grammar of typed answers.
#include "run/answer_parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numbers/fp_flags.h"

namespace {

// In rows that are not numbers, expected is a filler 0 that is never compared.
struct int_case {
  const char* text;
  bool is_number;
  int16_t expected;
};

// Blanks and tabs before the number are skipped, a sign must touch its digits, and the scan stops
// at the first character that is no digit, so "0x10" gives 0. Values wrap to 16 bits: 40000 -
// 65536 = -25536.
TEST(AnswerParsingTest, Integers) {
  const int_case cases[] = {
      {"7", true, 7},           {"+7", true, 7},
      {"-3", true, -3},         {"  \t42", true, 42},
      {"12 apples", true, 12},  {"12.9", true, 12},
      {"2.9", true, 2},         {"0x10", true, 0},
      {"007", true, 7},         {"32767", true, 32767},
      {"-32768", true, -32768}, {"32768", true, -32768},
      {"40000", true, -25536},  {"65536", true, 0},
      {"-65537", true, -1},     {"99999999999999999999", true, -1},  // the value modulo 65536, read as signed
      {"", false, 0},           {"   ", false, 0},
      {"abc", false, 0},        {"-", false, 0},
      {"+ 5", false, 0},        {"- 5", false, 0},
      {".5", false, 0},
  };
  for (const int_case& c : cases) {
    // No row expects 77, so a failed scan that still writes its target shows.
    int16_t value = 77;
    const char* end = scan_int16(c.text, &value);
    EXPECT_EQ(end != nullptr, c.is_number) << '"' << c.text << '"';
    EXPECT_EQ(value, c.is_number ? c.expected : 77) << '"' << c.text << '"';
  }
}

// Rows that are not numbers have a null rest, which the loop never reaches.
struct float_case {
  const char* text;
  bool is_number;
  float expected;
  const char* rest;  // what follows the number
};

// An exponent without digits is not part of the number: "1e+" gives 1 and leaves "e+".
TEST(AnswerParsingTest, Floats) {
  const float inf = std::numeric_limits<float>::infinity();
  const float_case cases[] = {
      {"2", true, 2.0f, ""},
      {"-0.5", true, -0.5f, ""},
      {".25", true, 0.25f, ""},
      {"5.", true, 5.0f, ""},
      {"1.5e2", true, 150.0f, ""},
      {"1.5E-1x", true, 0.15f, "x"},
      {"  +3.25 m", true, 3.25f, " m"},
      {"1e", true, 1.0f, "e"},
      {"1e+", true, 1.0f, "e+"},
      {"0x10", true, 0.0f, "x10"},
      {"0.1", true, 0.1f, ""},
      {"3.4028235e38", true, std::numeric_limits<float>::max(), ""},
      {"1e39", true, inf, ""},
      {"-1e39", true, -inf, ""},
      {"1e-50", true, 0.0f, ""},
      {"inf", false, 0, nullptr},
      {"nan", false, 0, nullptr},
      {"infinity", false, 0, nullptr},
      {"-inf", false, 0, nullptr},
      {".", false, 0, nullptr},
      {"-.e5", false, 0, nullptr},
      {"e5", false, 0, nullptr},
      {"", false, 0, nullptr},
      {"abc", false, 0, nullptr},
  };
  for (const float_case& c : cases) {
    float value = 99.0f;
    // The flags are sticky, so without this one row's flag would fail the rows after it.
    clear_hardware_fp_flags();
    const char* end = scan_float(c.text, &value);
    // Even 1e39, which gives infinity, and 1e-50, which gives 0, must raise none of these four.
    // Inexact is left out of the mask, as 0.1 has no exact float.
    EXPECT_EQ(hardware_fp_flags() &
                  (FP_FLAG_OVERFLOW | FP_FLAG_INVALID | FP_FLAG_DIVIDE_BY_ZERO | FP_FLAG_UNDERFLOW),
              0)
        << c.text;
    if (!c.is_number) {
      EXPECT_EQ(end, nullptr) << c.text;
      EXPECT_EQ(value, 99.0f) << c.text;
      continue;
    }
    ASSERT_NE(end, nullptr) << c.text;
    // The comparison is exact, with no tolerance: "0.1" must give the very float the compiler
    // makes of 0.1f.
    EXPECT_EQ(value, c.expected) << c.text;
    EXPECT_STREQ(end, c.rest) << c.text;
  }
  // -0 equals 0 in a comparison, so the sign bit is tested. The start value 1 has it clear, so an
  // untouched target fails.
  float negative_zero = 1;
  scan_float("-0", &negative_zero);
  EXPECT_TRUE(std::signbit(negative_zero));
}

struct xyz_case {
  const char* text;
  float x, y, z;  // the targets start at 9
};

// Each number starts where the one before ended, with or without a blank: "1.2.3" reads as 1.2 and
// .3. The first failure ends the scan, so in "4 inf 5" the 5 is not taken and y and z keep their
// 9.
TEST(AnswerParsingTest, ThreeCoordinates) {
  const xyz_case cases[] = {
      {"1 2 3", 1, 2, 3},
      {"1-2-3", 1, -2, -3},
      {"1 2", 1, 2, 9},
      {"1,2,3", 1, 9, 9},
      {"", 9, 9, 9},
      {" 1.5\t-2e1  .5 7", 1.5f, -20, 0.5f},
      {"1.2.3", 1.2f, 0.3f, 9},
      {"1e-2-3", 0.01f, -3, 9},
      {"x 1 2", 9, 9, 9},
      {"4 inf 5", 4, 9, 9},
  };
  for (const xyz_case& c : cases) {
    float x = 9, y = 9, z = 9;
    scan_xyz(c.text, &x, &y, &z);
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(z, c.z) << c.text;
  }
}

}  // namespace
