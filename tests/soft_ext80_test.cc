// The software extended format against the machine's 80-bit long double, bit for
// bit: every result's bits and the stop flags it raises (division by zero, invalid,
// overflow), for a table of hard cases and a long seeded sweep over the
// operations the generators use. Built only where long double is the 80-bit format.
#include "numbers/soft_ext80.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numbers/fp_flags.h"

namespace {

constexpr int STOPS = FP_FLAG_DIVIDE_BY_ZERO | FP_FLAG_INVALID | FP_FLAG_OVERFLOW;

// The hardware's flags around one watched stretch, read and cleared as the
// floating-point watch does it, through the build's flags file: MinGW's <cfenv>
// would spend most of the sweep's time in its own checks. The fence keeps the
// stretch's stores, and so its roundings, before the read.
void clear_stop_flags() { clear_hardware_fp_flags(); }

int raised_stop_flags() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return hardware_fp_flags() & STOPS;
}

enum class op { add, subtract, multiply, divide };
const char* const OP_NAMES[] = {"+", "-", "*", "/"};

soft_ext80 to_soft(long double value) {
  uint64_t significand;
  uint16_t sign_exponent;
  std::memcpy(&significand, &value, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&value) + 8, 2);
  return soft_ext80_from_bits(significand, sign_exponent);
}

long double from_soft(soft_ext80 value) {
  long double result = 0;
  std::memcpy(&result, &value.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&result) + 8, &value.sign_exponent, 2);
  return result;
}

std::string bits_of(long double value) {
  const soft_ext80 x = to_soft(value);
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%016" PRIx64 " (%La)", unsigned(x.sign_exponent), x.significand,
                value);
  return text;
}

template <class T>
uint64_t raw_bits(T value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

// Each comparison reports itself once it fails; the sweep stops at the tenth.
struct comparison {
  int failures = 0;

  void fail(const std::string& what) {
    if (++failures <= 10) ADD_FAILURE() << what;
  }
};

comparison checks;

class SoftExtendedTest : public ::testing::Test {
 protected:
  void SetUp() override { checks = comparison(); }
};

// The hardware's answer to one operation: the operands are volatile so that the
// compiler neither folds the operation nor moves it from between the flag calls.
long double hardware_binary(op o, long double a, long double b, int* flags) {
  volatile long double x = a, y = b;
  clear_stop_flags();
  volatile long double result = o == op::add        ? x + y
                                : o == op::subtract ? x - y
                                : o == op::multiply ? x * y
                                                    : x / y;
  *flags = raised_stop_flags();
  return result;
}

soft_ext80 soft_binary(op o, soft_ext80 a, soft_ext80 b, int* flags) {
  soft_fp_flags = 0;
  const soft_ext80 result = o == op::add        ? a + b
                            : o == op::subtract ? a - b
                            : o == op::multiply ? a * b
                                                : a / b;
  *flags = soft_fp_flags & STOPS;
  return result;
}

// Checks one operation and returns the hardware's result, for the next step.
long double check_binary(op o, long double a, long double b) {
  int hard_flags = 0, soft_flags = 0;
  const long double hard = hardware_binary(o, a, b, &hard_flags);
  const long double soft = from_soft(soft_binary(o, to_soft(a), to_soft(b), &soft_flags));
  if (std::memcmp(&hard, &soft, 10) != 0 || hard_flags != soft_flags) {
    checks.fail(bits_of(a) + " " + OP_NAMES[int(o)] + " " + bits_of(b) + ": hardware " + bits_of(hard) +
                " flags " + std::to_string(hard_flags) + ", soft " + bits_of(soft) + " flags " +
                std::to_string(soft_flags));
  }
  return hard;
}

template <class T>
void check_narrowing(long double a) {
  volatile long double x = a;
  clear_stop_flags();
  volatile T hard = static_cast<T>(x);
  const int hard_flags = raised_stop_flags();
  soft_fp_flags = 0;
  const T soft = static_cast<T>(to_soft(a));
  const int soft_flags = soft_fp_flags & STOPS;
  if (raw_bits<T>(hard) != raw_bits(soft) || hard_flags != soft_flags) {
    checks.fail(std::string(sizeof(T) == 4 ? "float" : "double") + "(" + bits_of(a) + "): hardware " +
                std::to_string(raw_bits<T>(hard)) + " flags " + std::to_string(hard_flags) + ", soft " +
                std::to_string(raw_bits(soft)) + " flags " + std::to_string(soft_flags));
  }
}

// Checks the conversion of a float, double or int to the extended format and
// returns the hardware's value.
template <class T>
long double check_widening(T value) {
  volatile T x = value;
  clear_stop_flags();
  volatile long double hard = static_cast<long double>(x);
  const int hard_flags = raised_stop_flags();
  soft_fp_flags = 0;
  const long double soft = from_soft(soft_ext80(static_cast<T>(x)));
  const int soft_flags = soft_fp_flags & STOPS;
  const long double hard_value = hard;
  if (std::memcmp(&hard_value, &soft, 10) != 0 || hard_flags != soft_flags) {
    checks.fail("from " + std::to_string(raw_bits(value)) + ": hardware " + bits_of(hard_value) + " flags " +
                std::to_string(hard_flags) + ", soft " + bits_of(soft) + " flags " +
                std::to_string(soft_flags));
  }
  return hard_value;
}

// Which of two NaNs the x87 unit returns when one is a float depends on the
// instruction the compiler picks (the float in memory as an operand, or loaded
// first); the formulas never meet two, as the first invalid operation stops the run.
bool both_nan(long double a, float b) { return std::isnan(a) && std::isnan(b); }

// a + b and a - b with b a float, through the sums that take a float operand.
void check_float_operand(long double a, float b) {
  if (both_nan(a, b)) return;
  for (op o : {op::add, op::subtract}) {
    // The float widens inside the watched stretch, as it does in the formulas.
    volatile long double x = a;
    volatile float y = b;
    clear_stop_flags();
    volatile long double hard_result = o == op::add ? x + y : x - y;
    const int hard_flags = raised_stop_flags();
    const long double hard = hard_result;
    soft_fp_flags = 0;
    const long double soft = from_soft(o == op::add ? to_soft(a) + b : to_soft(a) - b);
    const int soft_flags = soft_fp_flags & STOPS;
    if (std::memcmp(&hard, &soft, 10) != 0 || hard_flags != soft_flags) {
      checks.fail(bits_of(a) + " " + OP_NAMES[int(o)] + " float " + std::to_string(raw_bits(b)) +
                  ": hardware " + bits_of(hard) + " flags " + std::to_string(hard_flags) + ", soft " +
                  bits_of(soft) + " flags " + std::to_string(soft_flags));
    }
  }
}

// The sum of two floats rounded to float and to double, whose fast path raises
// the hardware's flags: both kinds are read, as the floating-point watch reads them.
void check_float_sum(float a, float b) {
  if (both_nan(a, b)) return;
  volatile float x = a, y = b;
  clear_stop_flags();
  volatile float hard_float = static_cast<float>(static_cast<long double>(x) + y);
  const int hard_float_flags = raised_stop_flags();
  clear_stop_flags();
  volatile double hard_double = static_cast<double>(static_cast<long double>(x) + y);
  const int hard_double_flags = raised_stop_flags();

  // The soft sums take the volatile operands and store to volatile results, so that
  // their hardware arithmetic stays between the clear and the read.
  clear_stop_flags();
  soft_fp_flags = 0;
  volatile float soft_float = float_sum_to_float(x, y);
  const int soft_float_flags = (raised_stop_flags() | soft_fp_flags) & STOPS;
  clear_stop_flags();
  soft_fp_flags = 0;
  volatile double soft_double = float_sum_to_double(x, y);
  const int soft_double_flags = (raised_stop_flags() | soft_fp_flags) & STOPS;
  if (raw_bits<float>(hard_float) != raw_bits(soft_float) || hard_float_flags != soft_float_flags ||
      raw_bits<double>(hard_double) != raw_bits(soft_double) || hard_double_flags != soft_double_flags) {
    checks.fail("float sum " + std::to_string(raw_bits(a)) + " + " + std::to_string(raw_bits(b)) +
                ": hardware " + std::to_string(raw_bits<float>(hard_float)) + "/" +
                std::to_string(raw_bits<double>(hard_double)) + " flags " + std::to_string(hard_float_flags) +
                "/" + std::to_string(hard_double_flags) + ", soft " + std::to_string(raw_bits(soft_float)) +
                "/" + std::to_string(raw_bits(soft_double)) + " flags " + std::to_string(soft_float_flags) +
                "/" + std::to_string(soft_double_flags));
  }
}

// A double times a float rounded to float, whose double path raises the hardware's
// flags, read with the soft ones.
void check_product_to_float(double a, float b) {
  if (both_nan(a, b)) return;
  volatile double x = a;
  volatile float y = b;
  clear_stop_flags();
  volatile float hard = static_cast<float>(static_cast<long double>(x) * y);
  const int hard_flags = raised_stop_flags();
  clear_stop_flags();
  soft_fp_flags = 0;
  volatile float soft = product_to_float(x, y);
  const int soft_flags = (raised_stop_flags() | soft_fp_flags) & STOPS;
  if (raw_bits<float>(hard) != raw_bits(soft) || hard_flags != soft_flags) {
    checks.fail("product " + std::to_string(raw_bits(a)) + " * float " + std::to_string(raw_bits(b)) +
                ": hardware " + std::to_string(raw_bits<float>(hard)) + " flags " +
                std::to_string(hard_flags) + ", soft " + std::to_string(raw_bits(soft)) + " flags " +
                std::to_string(soft_flags));
  }
}

long double extended_from_bits(uint16_t sign_exponent, uint64_t significand) {
  return from_soft(soft_ext80_from_bits(significand, sign_exponent));
}

float float_from_bits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double double_from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

const long double INF = std::numeric_limits<long double>::infinity();
const long double QUIET_NAN = extended_from_bits(0x7FFF, 0xC000000000000001);
const long double QUIET_NAN_NEGATIVE = extended_from_bits(0xFFFF, 0xC000000000000001);
const long double QUIET_NAN_LARGER = extended_from_bits(0x7FFF, 0xC0000000000F0000);
const long double SIGNALLING_NAN = extended_from_bits(0x7FFF, 0x8000000000000001);
const long double SIGNALLING_NAN_LARGER = extended_from_bits(0xFFFF, 0xA000000000000000);
const long double TRUE_MIN = extended_from_bits(0x0000, 1);  // the least subnormal
const long double SUBNORMAL = extended_from_bits(0x0000, 0x4000000000000003);

struct binary_case {
  op o;
  long double a, b;
};

TEST_F(SoftExtendedTest, HardCasesOfTheFourOperationsMatchTheHardware) {
  const binary_case cases[] = {
      // Ties at the 64th bit, to even either way, and just off them.
      {op::add, 1.0L, 0x1p-64L},
      {op::add, 0x1.0000000000000002p0L, 0x1p-64L},
      {op::add, 1.0L, 0x1.0000000000000002p-64L},
      {op::subtract, 1.0L, 0x1p-65L},
      {op::subtract, 1.0L, 0x1.8p-65L},
      {op::multiply, 0x1.00000001p0L, 0x1.00000001p0L},
      {op::multiply, 0x1.00000001p0L, 0x1.0000000100000002p0L},
      {op::multiply, 0x1.fffffffffffffffep0L, 0x1.fffffffffffffffep0L},
      {op::divide, 1.0L, 3.0L},
      {op::divide, 2.0L, 3.0L},
      {op::divide, 0x1.fffffffffffffffep0L, 0x1.0000000000000002p0L},
      // Cancellation and widely apart exponents.
      {op::subtract, 1.0L, 0x1.fffffffffffffffep-1L},
      {op::subtract, 0x1p64L, 1.0L},
      {op::subtract, 1.0L, 0x1p-200L},
      {op::add, -1.0L, 0x1p-66L},
      {op::subtract, 0x1.0000000000000002p0L, 0x1.0000000000000001p-64L},
      // The largest finite values and overflow.
      {op::multiply, LDBL_MAX, 2.0L},
      {op::add, LDBL_MAX, LDBL_MAX},
      {op::divide, LDBL_MAX, 0.5L},
      {op::add, LDBL_MAX, 0x1p16320L},
      {op::multiply, -LDBL_MAX, LDBL_MAX},
      {op::multiply, 0x1p8191L, 0x1p8192L},
      {op::add, double(FLT_MAX), double(FLT_MAX)},
      // Subnormals: formed, rounded, used.
      {op::multiply, LDBL_MIN, 0.5L},
      {op::multiply, TRUE_MIN, 0.5L},
      {op::multiply, TRUE_MIN, 1.5L},
      {op::multiply, TRUE_MIN, 2.5L},
      {op::subtract, LDBL_MIN, TRUE_MIN},
      {op::divide, SUBNORMAL, 3.0L},
      {op::multiply, SUBNORMAL, 0x1p16000L},
      {op::add, SUBNORMAL, SUBNORMAL},
      {op::divide, LDBL_MIN, 0x1p63L},
      {op::multiply, 0x1p-8000L, 0x1p-8500L},
      {op::multiply, 0x1.8p-8000L, 0x1p-8445L},
      // Signed zeros.
      {op::add, 0.0L, -0.0L},
      {op::add, -0.0L, -0.0L},
      {op::subtract, -0.0L, 0.0L},
      {op::subtract, 1.0L, 1.0L},
      {op::add, -1.0L, 1.0L},
      {op::multiply, -0.0L, 5.0L},
      {op::multiply, 0.0L, -5.0L},
      {op::divide, -0.0L, 3.0L},
      {op::divide, 0.0L, -INF},
      {op::add, -0.0L, 2.0L},
      {op::subtract, 0.0L, 2.0L},
      {op::add, SUBNORMAL, -0.0L},
      // Infinities and quotients by zero.
      {op::subtract, INF, INF},
      {op::add, INF, -INF},
      {op::add, INF, INF},
      {op::subtract, -INF, 1.0L},
      {op::multiply, 0.0L, INF},
      {op::multiply, -INF, -0.0L},
      {op::multiply, INF, -2.0L},
      {op::divide, INF, INF},
      {op::divide, INF, 0.0L},
      {op::divide, 1.0L, INF},
      {op::divide, 0.0L, 0.0L},
      {op::divide, 1.0L, 0.0L},
      {op::divide, -1.0L, 0.0L},
      {op::divide, -1.0L, -0.0L},
      {op::divide, SUBNORMAL, -0.0L},
      // NaN operands, quiet and signalling, and which one comes out.
      {op::add, QUIET_NAN, 1.0L},
      {op::multiply, 1.0L, QUIET_NAN_NEGATIVE},
      {op::subtract, 1.0L, QUIET_NAN_NEGATIVE},
      {op::add, QUIET_NAN, QUIET_NAN_LARGER},
      {op::add, QUIET_NAN_LARGER, QUIET_NAN},
      {op::multiply, QUIET_NAN, QUIET_NAN_NEGATIVE},
      {op::multiply, QUIET_NAN_NEGATIVE, QUIET_NAN},
      {op::add, SIGNALLING_NAN, 1.0L},
      {op::divide, 0.0L, SIGNALLING_NAN},
      {op::multiply, SIGNALLING_NAN, QUIET_NAN},
      {op::multiply, QUIET_NAN, SIGNALLING_NAN_LARGER},
      {op::add, SIGNALLING_NAN, SIGNALLING_NAN_LARGER},
      {op::divide, QUIET_NAN, 0.0L},
      {op::multiply, INF, QUIET_NAN},
      {op::subtract, INF, SIGNALLING_NAN},
  };
  for (const binary_case& c : cases) check_binary(c.o, c.a, c.b);
  EXPECT_EQ(checks.failures, 0);
}

TEST_F(SoftExtendedTest, HardCasesOfTheRoundingsToFloatAndDoubleMatchTheHardware) {
  const long double values[] = {
      // Ties at the float's 24th bit, and a bit beyond them.
      1.0L + 0x1p-24L, 1.0L + 0x1p-24L + 0x1p-63L, 1.0L + 0x3p-24L, -(1.0L + 0x3p-24L), 0x1.fffffffp0L,
      // The largest finite floats and the overflow past them.
      FLT_MAX, 0x1.fffffefffffffffep127L, 0x1.ffffffp127L, -0x1.ffffffp127L, 0x1p128L, 0x1p130L, LDBL_MAX,
      // Float subnormals and the least normal.
      0x1p-149L, 0x1p-150L, 0x1.0000000000000002p-150L, 0x3p-150L, 0x1p-151L, 0x1.fffffcp-127L,
      0x1.fffffep-127L, 0x1p-126L, -0x1p-160L, LDBL_MIN, TRUE_MIN,
      // Ties at the double's 53rd bit, its extremes and its subnormals.
      1.0L + 0x1p-53L, 1.0L + 0x3p-53L, 1.0L + 0x1p-53L + 0x1p-63L, DBL_MAX, 0x1.fffffffffffff7fep1023L,
      0x1.fffffffffffff8p1023L, 0x1p1024L, 0x1p-1074L, 0x1p-1075L, 0x3p-1075L, 0x1p-1022L, 0x1.8p-1075L,
      // Zeros, infinities, NaNs.
      0.0L, -0.0L, INF, -INF, QUIET_NAN, QUIET_NAN_NEGATIVE, QUIET_NAN_LARGER, SIGNALLING_NAN,
      SIGNALLING_NAN_LARGER};
  for (long double value : values) {
    check_narrowing<float>(value);
    check_narrowing<double>(value);
  }
  const uint32_t floats[] = {0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00400000, 0x00800000,
                             0x7F7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0x7FC00001, 0xFFC12345,
                             0x7F800001, 0xFFBFFFFF, 0x40490FDB, 0x3F800001};
  for (uint32_t value : floats) check_widening(float_from_bits(value));
  const uint64_t doubles[] = {0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF,
                              0x0010000000000000, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, 0xFFF0000000000000,
                              0x7FF8000000000000, 0xFFF8000000000123, 0x7FF0000000000001, 0x7FF7FFFFFFFFFFFF,
                              0x3FEFFFFFFFFFFFFF};
  for (uint64_t value : doubles) check_widening(double_from_bits(value));
  for (int value : {0, 1, -1, 2, 3, 255, -32768, 32767, 65535, -2147483647 - 1, 2147483647})
    check_widening(value);
  EXPECT_EQ(checks.failures, 0);
}

TEST_F(SoftExtendedTest, HardCasesOfSumsWithAFloatMatchTheHardware) {
  // Apart by 28 binades and by 29, ties of the float's rounding, a double's tie
  // that only the 80-bit format's first rounding makes (1 + 2^-53 + 2^-76), signed
  // zeros, overflow of the rounding to float, subnormals, infinities and NaNs.
  const uint32_t floats[] = {0x3F800000, 0x33800000, 0x33000000, 0x33C00000, 0xB3800000, 0x4B800001,
                             0x3F000000, 0x00000000, 0x80000000, 0x7F7FFFFF, 0xFF7FFFFF, 0x7F7FFFFE,
                             0x73800000, 0x73000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x7F800000,
                             0xFF800000, 0x7FC00000, 0x7F800001, 0x4C000001, 0x40490FDB, 0xC0490FDB,
                             0x25000001, 0xA5000001, 0x25000000, 0x1A000001};
  for (uint32_t a : floats) {
    for (uint32_t b : floats) {
      check_float_sum(float_from_bits(a), float_from_bits(b));
      check_float_operand(float_from_bits(a), float_from_bits(b));
    }
  }
  EXPECT_EQ(checks.failures, 0);
}

// Products at and beside ties between two floats, where a double's rounding and
// the 80-bit format's part: a float tie t (25 bits) over a float b gives a double
// a whose product with b lies within a double's rounding of t, on either side;
// and zeros, infinities, NaNs, overflow and subnormal results.
TEST_F(SoftExtendedTest, ProductsAtTiesBetweenTwoFloatsMatchTheHardware) {
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 200000 && checks.failures == 0; ++i) {
    const uint64_t r = random();
    const float b = float_from_bits(0x3F800000 + uint32_t(r & 0x7FFFFF) + (uint32_t(r >> 23) % 40 << 23));
    const double tie = double_from_bits(0x3F00000000000000 + ((r >> 32) % 200 << 52) +
                                        (((r >> 40) & 0x7FFFFF) << 29 | uint64_t(1) << 28));
    const double a = tie / double(b);
    for (double nudged : {a, std::nextafter(a, 0.0), std::nextafter(a, 2 * a)})
      check_product_to_float(nudged, b);
  }
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.5,
                            1e-300,
                            1e300,
                            0x1.fffffffffffffp-1,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  const uint32_t floats[] = {0x00000000, 0x80000000, 0x3F800000, 0x7F7FFFFF, 0xFF7FFFFF,
                             0x00000001, 0x00800000, 0x7F800000, 0xFF800000, 0x7FC00000};
  for (double a : doubles) {
    for (uint32_t b : floats) check_product_to_float(a, float_from_bits(b));
  }
  EXPECT_EQ(checks.failures, 0);
}

// Random operands of the kinds the generators meet: floats typed by a user (any
// finite value, now and then a huge, tiny or infinite one), doubles that sines and
// cosines give, 16-bit counts, and extended values whose low bits sit at or near a
// rounding tie.
class operand_source {
 public:
  explicit operand_source(uint64_t seed) : random_(seed) {}

  uint64_t bits() { return random_(); }

  float a_float() {
    const uint64_t r = bits();
    switch (r % 16) {
      case 0:
        return float_from_bits(uint32_t(r >> 32));  // any bits: subnormals, infinities, NaNs
      case 1:
        return float_from_bits(uint32_t(r >> 32) | 0x7F000000);  // huge, or not a number
      case 2:
        return float(int(r >> 48) - 32768);
      default: {
        // Mostly the ordinary range of a radius or an offset.
        const uint32_t exponent = 100 + uint32_t((r >> 8) % 60);
        return float_from_bits((uint32_t(r >> 63) << 31) | (exponent << 23) | (uint32_t(r >> 40) & 0x7FFFFF));
      }
    }
  }

  double a_double() {
    const uint64_t r = bits();
    switch (r % 8) {
      case 0:
        return double_from_bits(bits());
      case 1:
        return std::sin(double(int(r >> 48)) * double(float_from_bits(uint32_t(r >> 16) & 0x3FFFFFFF)));
      default:
        return std::cos(double(int16_t(r >> 48)) * double(a_float()));
    }
  }

  int16_t a_count() {
    const uint64_t r = bits();
    return r % 8 == 0 ? int16_t(r >> 61) : int16_t(r >> 48);
  }

  long double an_extended() {
    const uint64_t r = bits();
    uint64_t significand = bits() | (uint64_t(1) << 63);
    switch ((r >> 8) % 6) {
      case 0:
        significand = (significand & ~uint64_t(0xFFFFFFFFFF)) | 0x8000000000;  // float tie
        break;
      case 1:
        significand = (significand & ~uint64_t(0x7FF)) | 0x400;  // double tie
        break;
      case 2:
        significand =
            (significand & ~uint64_t(0xFFFFFFFFFF)) | (0x8000000000 + ((r >> 16) & 3) - 1);  // beside one
        break;
      default:
        break;
    }
    // Exponents mostly near the float range, sometimes at the edges of the format.
    uint32_t exponent = 16383 - 160 + uint32_t((r >> 24) % 320);
    if (r % 29 == 0) exponent = uint32_t(r >> 40) & 0x7FFF;
    if (exponent == 0) significand &= ~(uint64_t(1) << 63);
    return extended_from_bits(uint16_t((uint32_t(r >> 63) << 15) | exponent), significand);
  }

 private:
  std::mt19937_64 random_;
};

TEST_F(SoftExtendedTest, ASeededSweepOfTheFormulasOperationsMatchesTheHardware) {
  operand_source source(20261220);
  for (int i = 0; i < 500000 && checks.failures == 0; ++i) {
    const float a_float = source.a_float(), b_float = source.a_float();
    const long double a = check_widening(a_float);
    const long double b = check_widening(b_float);
    const long double d = check_widening(source.a_double());
    const long double k = check_widening(int(source.a_count()));
    const long double k2 = check_widening(int(source.a_count()));

    // A step: a constant times pi over a count.
    check_narrowing<float>(check_binary(op::divide, check_binary(op::multiply, a, b), k));
    // A coordinate: a sine or cosine times a radius.
    const long double product = check_binary(op::multiply, d, a);
    check_narrowing<float>(product);
    check_narrowing<double>(product);
    check_product_to_float(source.a_double(), a_float);
    // An offset sum, rounded to float for spheres and to double for polygons.
    check_float_sum(a_float, b_float);
    check_float_operand(a, b_float);
    const long double sum = check_binary(op::add, a, b);
    check_narrowing<float>(sum);
    check_narrowing<double>(sum);
    check_narrowing<float>(check_binary(op::subtract, a, b));
    // A radius step: a difference over half the product of two counts.
    const long double half_product = check_binary(op::multiply, check_binary(op::multiply, k, 0.5L), k2);
    check_narrowing<float>(check_binary(op::divide, check_binary(op::subtract, a, b), half_product));

    // Extended operands at or near ties, and at the format's edges.
    const long double x = source.an_extended();
    const long double y = source.an_extended();
    check_narrowing<float>(x);
    check_narrowing<double>(x);
    for (op o : {op::add, op::subtract, op::multiply, op::divide})
      check_narrowing<float>(check_binary(o, x, y));
  }
  EXPECT_EQ(checks.failures, 0);
}

}  // namespace
