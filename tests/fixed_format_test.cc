// The "% W.3f" fields against the C library's own printf.
#include "output/fixed_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numbers/fp_flags.h"

namespace {

template <typename Real>
std::string fast(Real value, int width) {
  char text[512];
  char* end = format_fixed3(text, value, width);
  return std::string(text, end);
}

std::string reference(double value, int width) {
  char text[512];
  std::snprintf(text, sizeof text, "% *.3f", width, value);
  return text;
}

struct field_case {
  double value;
  int width;
  const char* expected;
};

TEST(FixedFormatTest, Fields) {
  const double flt_max = std::numeric_limits<float>::max();
  const field_case cases[] = {
      {1.0, 7, "  1.000"},
      {-2.5, 7, " -2.500"},
      {0.0, 7, "  0.000"},
      {-0.0, 7, " -0.000"},
      {-4.4e-7, 7, " -0.000"},
      {8.4e-8, 7, "  0.000"},
      {1234.5, 7, " 1234.500"},
      {-10.0, 7, "-10.000"},
      {0.25, 5, " 0.250"},
      {0.0625, 5, " 0.062"},  // a tie goes to the even neighbour
      {0.1875, 5, " 0.188"},
      {-1.0625, 8, "  -1.062"},
      {2.0005, 7, "  2.001"},  // 2.0005 lies above the tie in binary
      {9.9995, 7, "  9.999"},  // and 9.9995 below it
      {0.9995117187500, 7, "  1.000"},
      {flt_max, 7, " 340282346638528859811704183484516925440.000"},
      {-flt_max, 7, "-340282346638528859811704183484516925440.000"},
      {std::numeric_limits<double>::infinity(), 7, "    inf"},
      {-std::numeric_limits<double>::infinity(), 5, " -inf"},
  };
  for (const field_case& c : cases) {
    EXPECT_EQ(fast(c.value, c.width), c.expected) << c.value;
    EXPECT_EQ(fast(c.value, c.width), reference(c.value, c.width)) << c.value;
    if (double(float(c.value)) == c.value) {
      EXPECT_EQ(fast(float(c.value), c.width), c.expected) << "as a float: " << c.value;
    }
  }
}

// Floats of every magnitude, ties and their neighbours, values about the limits of
// the exact paths, and doubles with more bits than the thousandths can hold, each
// as printf prints it.
TEST(FixedFormatTest, MatchesPrintfOnASeededSample) {
  std::mt19937_64 random(20261220);
  std::uniform_int_distribution<uint32_t> float_bits;
  std::uniform_int_distribution<uint64_t> double_bits;
  std::uniform_int_distribution<int64_t> thousandths(-100000000, 100000000);
  std::uniform_real_distribution<double> ordinary(-2000.0, 2000.0);
  std::uniform_real_distribution<double> around_the_fast_limit(-2e16, 2e16);
  std::uniform_real_distribution<double> at_float_limit(-1e13, 1e13);
  clear_hardware_fp_flags();
  for (int i = 0; i < 300000; ++i) {
    float f;
    uint32_t bits = float_bits(random);
    if ((bits & 0x7f800000u) == 0x7f800000u) bits &= 0xff7fffffu;  // no NaNs: converting one is invalid
    std::memcpy(&f, &bits, sizeof f);
    double d;
    uint64_t wide_bits = double_bits(random);
    wide_bits &= ~(uint64_t(1) << 62);  // below 2^1: no NaNs or infinities
    std::memcpy(&d, &wide_bits, sizeof d);
    // An exact tie: an odd number of half-thousandths, where it is representable.
    const double tie = (2.0 * double(thousandths(random)) + 1.0) / 2000.0;
    const double near_tie = std::nextafter(tie, 0.0);
    for (float value :
         {f, float(ordinary(random)), float(tie), float(near_tie), float(at_float_limit(random))}) {
      for (int width : {5, 7, 8}) {
        ASSERT_EQ(fast(value, width), reference(value, width)) << value;
      }
    }
    for (double value : {ordinary(random), tie, near_tie}) {
      for (int width : {5, 7, 8}) {
        ASSERT_EQ(fast(value, width), reference(value, width)) << value;
      }
    }
    const double large = std::ldexp(d, 40);  // up to about 2^41: the integer digits grow
    ASSERT_EQ(fast(d, 7), reference(d, 7)) << d;
    ASSERT_EQ(fast(large, 7), reference(large, 7)) << large;
    const double at_limit = around_the_fast_limit(random);
    ASSERT_EQ(fast(at_limit, 7), reference(at_limit, 7)) << at_limit;
  }
  // The fields are written between the checks of the floating-point stop, so they
  // must not raise the exceptions it watches.
  EXPECT_EQ(hardware_fp_flags() & (FP_FLAG_DIVIDE_BY_ZERO | FP_FLAG_OVERFLOW | FP_FLAG_INVALID), 0);
}

TEST(FixedFormatTest, ExactTiesOfDoubles) {
  // Ties that a double holds exactly: k / 16 for odd k has four decimals ending in 5.
  for (int k = -4001; k <= 4001; k += 2) {
    const double value = k / 16.0;
    ASSERT_EQ(fast(value, 7), reference(value, 7)) << value;
  }
}

}  // namespace
