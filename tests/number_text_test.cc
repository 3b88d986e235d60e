// printf's search for std::to_chars's texts, held to the standard library's own
// to_chars where the library has one; the WebAssembly exporter writes with it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "export/files/printf_number_text.h"

namespace {

template <typename Float>
std::string expected(Float value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

template <typename Float>
std::string searched(Float value) {
  char text[64];
  return std::string(text, printf_shortest_text(text, text + sizeof text, value));
}

template <typename Float>
void expect_alike(const std::vector<Float>& values) {
  int differences = 0;
  for (const Float value : values) {
    if (searched(value) != expected(value) && ++differences <= 10) {
      ADD_FAILURE() << "to_chars " << expected(value) << ", printf's search " << searched(value);
    }
  }
  EXPECT_EQ(differences, 0);
}

// Powers of two, whose neighbour below is nearer than the one above, and their
// neighbours; the limits, the subnormals, zeros, infinities and NaNs; the integers
// where fixed and scientific texts are of one length.
template <typename Float>
std::vector<Float> edge_values() {
  using limits = std::numeric_limits<Float>;
  std::vector<Float> values = {
      Float(0),           -Float(0),     limits::infinity(),   -limits::infinity(), limits::quiet_NaN(),
      limits::max(),      limits::min(), limits::denorm_min(), limits::lowest(),    Float(1e-5),
      Float(123456789.0), Float(1e21),   Float(1e22),          Float(1e23),         Float(0.1),
      Float(1) / 3};
  for (int exponent = limits::min_exponent - limits::digits; exponent < limits::max_exponent; ++exponent) {
    const Float power = std::ldexp(Float(1), exponent);
    for (const Float value :
         {power, std::nextafter(power, Float(0)), std::nextafter(power, limits::infinity())}) {
      values.push_back(value);
      values.push_back(-value);
    }
  }
  for (Float power = 1; power < Float(1e30); power *= 10) {
    values.push_back(power);
    values.push_back(power * 7 + 1);
  }
  return values;
}

TEST(NumberTextTest, TheShortestTextsOfTheEdgesAreToCharsOwn) {
  expect_alike(edge_values<double>());
  expect_alike(edge_values<float>());
}

// Random bit patterns over every binade, and the three-decimal values the files hold.
TEST(NumberTextTest, TheShortestTextsOfASeededSampleAreToCharsOwn) {
  std::mt19937_64 random(20270101);
  std::vector<double> doubles;
  std::vector<float> floats;
  for (int i = 0; i < 40000; ++i) {
    const uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    float f;
    const uint32_t float_bits = uint32_t(bits >> 32);
    std::memcpy(&f, &float_bits, sizeof f);
    const double thousandths = double(int64_t(random() % 2000000000) - 1000000000) / 1000;
    doubles.insert(doubles.end(), {d, thousandths});
    floats.insert(floats.end(), {f, float(thousandths)});
  }
  expect_alike(doubles);
  expect_alike(floats);
}

TEST(NumberTextTest, NineDigitsAreToCharsGeneralFormat) {
  std::mt19937_64 random(7);
  std::vector<double> values = edge_values<double>();
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::ldexp(double(random() >> 11), int(random() % 200) - 150));
  int differences = 0;
  for (const double value : values) {
    char want[64], got[64];
    const std::string a(want, std::to_chars(want, want + 64, value, std::chars_format::general, 9).ptr);
    const std::string b(got, printf_general_text(got, got + 64, value, 9));
    if (a != b && ++differences <= 10) ADD_FAILURE() << "to_chars " << a << ", printf " << b;
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
