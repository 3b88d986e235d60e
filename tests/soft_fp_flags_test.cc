// The software format's double shortcuts raise overflow in its own flags where
// their rounding to float overflows: on a machine that keeps no flags (WebAssembly)
// nothing else would stop the run there.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numbers/fp_flags.h"
#include "numbers/soft_ext80.h"

namespace {

struct shortcut_case {
  const char* what;
  float (*compute)();
  bool overflows;
};

TEST(SoftFpFlagsTest, TheShortcutsRoundingsToFloatRaiseOverflowInSoftware) {
  const shortcut_case cases[] = {
      {"a sum past the largest float", [] { return float_sum_to_float(3e38f, 3e38f); }, true},
      {"a negative sum past it", [] { return float_sum_to_float(-3e38f, -2e38f); }, true},
      {"a sum at the largest float", [] { return float_sum_to_float(3.4e38f, 0.0f); }, false},
      {"a sum of ordinary floats", [] { return float_sum_to_float(1.5f, -2.25f); }, false},
      {"a product past it", [] { return product_to_float(1.1, 3.4e38f); }, true},
      {"a product below the largest float", [] { return product_to_float(-0.70710678118654757, -3.4e38f); },
       false},
      {"a product of a sine and a radius", [] { return product_to_float(0.70710678118654757, 100.0f); },
       false},
      {"a product of a NaN", [] { return product_to_float(std::numeric_limits<double>::quiet_NaN(), 2.0f); },
       false},
  };
  for (const shortcut_case& c : cases) {
    soft_fp_flags = 0;
    const float result = c.compute();
    EXPECT_EQ((soft_fp_flags & FP_FLAG_OVERFLOW) != 0, c.overflows) << c.what;
    if (c.overflows) {
      EXPECT_TRUE(std::isinf(result)) << c.what;
    }
  }
  soft_fp_flags = 0;
}

}  // namespace
