// The writers' numbers: read-back values at their shortest, computed values as
// "%.9g" writes them, and never "-0".
#include "export/files/output_buffer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/files/number_text.h"

namespace {

std::string exact(double value) {
  std::string text;
  output_buffer out(nullptr, &text);
  out.put_exact(value);
  out.flush();
  return text;
}

std::string rounded(double value) {
  std::string text;
  output_buffer out(nullptr, &text);
  out.put_rounded(value);
  out.flush();
  return text;
}

std::string shortest(double value) {
  char text[40];
  return std::string(text, shortest_text(text, text + sizeof text, value));
}

TEST(OutputBufferTest, ExactNumbersAreTheShortestTextOfTheirValue) {
  for (const double value :
       {10.0, -10.0, 0.5, -0.5, 0.001, -0.001, 7.071, 1234.5, 999.999, 1000.0, 0.05, 123456789012.345, 1e-5,
        1e300, -2.5e-300, 0.1 + 0.2, 2.0 / 3, 1e15, 999999999999.999}) {
    EXPECT_EQ(exact(value), shortest(value)) << shortest(value);
  }
  // Every thousandth in a wide range, read back as the reader reads the tool's text.
  char text[40];
  for (long i = -3000000; i <= 3000000; i += 37) {
    std::snprintf(text, sizeof text, "%.3f", double(i) / 1000);
    const double value = std::strtod(text, nullptr);
    ASSERT_EQ(exact(value), shortest(value == 0 ? 0.0 : value)) << text;
  }
}

TEST(OutputBufferTest, RoundedNumbersAreNineDigitsAsPrintfWritesThem) {
  char text[40];
  for (const double value :
       {1.0 / 3, -2.0 / 3, 1e-20, -1e-20, 123456789.5, 1e21, 6.02214076e23, 0.5, -7.0710678}) {
    std::snprintf(text, sizeof text, "%.9g", value);
    EXPECT_EQ(rounded(value), text);
  }
}

TEST(OutputBufferTest, NoNumberIsWrittenAsNegativeZero) {
  EXPECT_EQ(exact(-0.0), "0");
  EXPECT_EQ(rounded(-0.0), "0");
  EXPECT_EQ(exact(std::strtod("-0.000", nullptr)), "0");
  EXPECT_EQ(exact(-0.0004), "-4e-04");  // a value that is not zero keeps its sign
}

TEST(OutputBufferTest, TextLongerThanTheBufferArrivesWhole) {
  std::string text;
  {
    output_buffer out(nullptr, &text);
    const std::string long_text(3 * output_buffer::CAPACITY + 17, 'x');
    out.put("<");
    out.put(long_text);
    for (int i = 0; i < 100000; ++i) out.put_count((unsigned long long)i % 10);
  }  // what is still buffered goes out when the buffer goes
  EXPECT_EQ(text.size(), 1 + 3 * output_buffer::CAPACITY + 17 + 100000);
  EXPECT_EQ(text.substr(text.size() - 10), "0123456789");
}

}  // namespace
