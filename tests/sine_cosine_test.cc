// The correctly rounded sine and cosine against two references: 113-bit library
// values where the build has them, and the fixed-point evaluation, which shares no
// arithmetic with the double-double path.
#include "numbers/sine_cosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numbers/fp_flags.h"
#include "numbers/sine_cosine_exact.h"
#include "sine_reference.h"

namespace {

const float PI_F = 3.14159274f;

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Counts over a set of arguments: disagreements with each reference, and how often
// the C library's own functions differ from ours (a figure, not a fault).
struct tally {
  long arguments = 0, quad_checked = 0, wrong = 0, library_differs = 0;
};

void check(double x, tally& t) {
  ++t.arguments;
  double s, c;
  sine_cosine(x, &s, &c);
  const double s1 = sine(x), c1 = cosine(x);
  bool right = bits_of(s1) == bits_of(s) && bits_of(c1) == bits_of(c);
  if (std::fabs(x) >= 0x1p-27) {
    double es, ec;
    sine_cosine_exact(x, &es, &ec);
    right = right && bits_of(es) == bits_of(s) && bits_of(ec) == bits_of(c);
  }
  double qs, qc;
  if (quad_reference(x, &qs, &qc)) {
    ++t.quad_checked;
    right = right && bits_of(qs) == bits_of(s) && bits_of(qc) == bits_of(c);
  }
  if (!right) {
    if (++t.wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "x = " << x << ": sine_cosine " << s << ", " << c << "; sine " << s1
                    << ", cosine " << c1;
  }
  if (std::sin(x) != s || std::cos(x) != c) ++t.library_differs;
}

void report(const char* what, const tally& t) {
  std::printf("%s: %ld arguments, %ld against the 113-bit reference, %ld where the C library differs\n", what,
              t.arguments, t.quad_checked, t.library_differs);
  EXPECT_EQ(t.wrong, 0);
  if (have_quad_reference()) {
    EXPECT_GT(t.quad_checked, t.arguments * 99 / 100);
  }
}

// The doubles nearest to k pi/2 and their neighbours: the reduction's hardest work.
std::vector<double> near_quarter_turns() {
  std::vector<double> xs;
  const long double quarter = 1.570796326794896619231321691639751442L;
  for (long k : {1L, 2L, 3L, 4L, 5L, 7L, 10L, 100L, 1000L, 12345L, 65536L, 333333L, 1000000L, 1335000L}) {
    const double x = double(k * quarter);
    for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)}) {
      xs.push_back(y);
      xs.push_back(-y);
    }
  }
  return xs;
}

TEST(SineCosineTest, HardCases) {
  std::vector<double> xs = near_quarter_turns();
  const double more[] = {// Doubles closest to a multiple of pi/2 in their binades (|x - k pi/2| from 2^-50
                         // down to 2^-60.5), found by a continued-fraction search.
                         0x1.6c6cbc45dc8dep+5, 0x1.6c6cbc45dc8dep+6, 0x1.6c6cbc45dc8dep+13,
                         0x1.dd85a7410f58dp+4, 0x1.635e3d74befcap+14, 0x1.65a1dd290660fp+16,
                         0x1.bf9b3c6059d24p+17, 0x1.39c6fd67805a7p+19, 0x1.9eb7148f354d6p+20,
                         // Around the tiny-argument shortcut.
                         0x1p-27, 0x1.fffffffffffffp-28, 0x1.0000000000001p-27, 0x1p-26, 0x1.8p-26,
                         // Near the ends of the fast path's intervals.
                         0.78539816339744828, 0.78539816339744839, 2.356194490192345, 0x1p21,
                         0x1.fffffffffffffp20, 0x1.0000000000001p21, 0x1p20,
                         // Beyond it: the fixed-point path all the way to the largest double.
                         1e7, 0x1p31, 0x1p52 + 1, 1e22, 1e100, 0x1.6c6cbc45dc8dep+200,
                         6381956970095103.0 * 0x1p797, 1e300, std::numeric_limits<double>::max(),
                         // Ordinary values.
                         0.1, 0.5, 1.0, 2.0, 3.0, 10.0, 100.0, 1e-3, 1e-7};
  for (double x : more) {
    xs.push_back(x);
    xs.push_back(-x);
  }
  tally t;
  for (double x : xs) check(x, t);
  report("hard cases", t);
}

// Near the top of the fast path, k pi/2 for k up to 2^21 / (pi/2), and a little
// off it: the reduced argument is small but above the exact path's threshold,
// so the reduction's last terms (k times the fourth and fifth parts of pi/2)
// weigh on the result up to a hundred units in its last place.
TEST(SineCosineTest, ReductionNearTheTopOfTheFastPath) {
  const long double quarter = 1.570796326794896619231321691639751442L;
  tally t;
  for (long k = 1334900; k <= 1335088; k += 7) {
    for (const double off : {0x1p-29, 0x1.8p-28, 0x1p-26, 0x1p-23, 0x1p-20, 0x1p-16}) {
      for (const double sign : {1.0, -1.0}) {
        const double x = double(k * quarter + sign * off);
        check(x, t);
        check(-x, t);
      }
    }
  }
  report("near the top of the fast path", t);
}

TEST(SineCosineTest, TinyArgumentsAndSignedZero) {
  const double tiny[] = {0.0,
                         std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::min(),
                         1e-300,
                         1e-20,
                         0x1.fffffffffffffp-28};
  for (double x : tiny) {
    for (double y : {x, -x}) {
      double s, c;
      sine_cosine(y, &s, &c);
      EXPECT_EQ(bits_of(sine(y)), bits_of(y)) << y;
      EXPECT_EQ(bits_of(s), bits_of(y)) << y;
      EXPECT_EQ(cosine(y), 1.0) << y;
      EXPECT_EQ(c, 1.0) << y;
    }
  }
  EXPECT_TRUE(std::signbit(sine(-0.0)));
  EXPECT_FALSE(std::signbit(sine(0.0)));
}

TEST(SineCosineTest, NonFiniteArgumentsGiveNaN) {
  for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    double s, c;
    sine_cosine(x, &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c) && std::isnan(sine(x)) && std::isnan(cosine(x))) << x;
  }
}

// The angles the generators make: a 16-bit index times a float step of a full or
// half turn divided by a count.
std::vector<float> tool_steps() {
  std::vector<float> steps;
  const int counts[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,   11,   12,   13,   15,    16,
                        18,  20,  24,  25,  30,  32,  36,  40,  45,  48,   50,   60,   64,   72,    90,
                        100, 120, 128, 180, 200, 256, 360, 500, 720, 1000, 1024, 3600, 4096, 10000, 32767};
  for (int n : counts) {
    for (int sign : {1, -1}) {
      steps.push_back(float(2.0 * double(PI_F) / (sign * n)));
      steps.push_back(float(double(PI_F) / (sign * n)));
    }
  }
  return steps;
}

TEST(SineCosineTest, ToolAngles) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> index(-32768, 32767);
  tally t;
  for (float step : tool_steps()) {
    for (int i = -400; i <= 400; ++i) check(double(i) * double(step), t);
    for (int i : {32767, -32768, 16384, -16384, 8192}) check(double(i) * double(step), t);
    for (int j = 0; j < 2000; ++j) check(double(index(random)) * double(step), t);
  }
  report("tool angles", t);
}

TEST(SineCosineTest, RandomArguments) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> wide(-0x1p21, 0x1p21);
  std::uniform_real_distribution<double> unit(0.5, 1.0);
  std::uniform_int_distribution<int> exponent(-27, 21);
  tally t;
  for (int j = 0; j < 100000; ++j) check(wide(random), t);
  for (int j = 0; j < 100000; ++j) check(std::ldexp(unit(random), exponent(random)) * (j % 2 ? 1 : -1), t);
  report("random arguments", t);
}

// Only inexact may be raised: the tool stops a run on division by zero, invalid or
// overflow; underflow is not raised either.
TEST(SineCosineTest, RaisesOnlyInexact) {
  std::vector<double> xs = near_quarter_turns();
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> wide(-0x1p21, 0x1p21);
  for (int j = 0; j < 20000; ++j) xs.push_back(wide(random));
  for (double x : {0.0, -0.0, std::numeric_limits<double>::denorm_min(), 1e-310, 1e-300, 0x1p-27, 1e300,
                   std::numeric_limits<double>::max(), 0x1.6c6cbc45dc8dep+5})
    xs.push_back(x);
  for (float step : tool_steps())
    for (int i = -300; i <= 300; ++i) xs.push_back(double(i) * double(step));
  volatile double sink = 0;
  clear_hardware_fp_flags();
  for (double x : xs) {
    double s, c;
    sine_cosine(x, &s, &c);
    sink = sink + s * 0 + c * 0;
    sink = sine(x) + cosine(x);
  }
  const int raised = hardware_fp_flags();
  EXPECT_EQ(raised & (FP_FLAG_DIVIDE_BY_ZERO | FP_FLAG_INVALID | FP_FLAG_OVERFLOW | FP_FLAG_UNDERFLOW), 0)
      << "divbyzero " << bool(raised & FP_FLAG_DIVIDE_BY_ZERO) << " invalid "
      << bool(raised & FP_FLAG_INVALID) << " overflow " << bool(raised & FP_FLAG_OVERFLOW) << " underflow "
      << bool(raised & FP_FLAG_UNDERFLOW);
}

}  // namespace
