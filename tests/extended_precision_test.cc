// Runs whose files tell the 80-bit extended format from a double. A sine or cosine
// (a double) times a float radius, rounded to a double first, can land on a tie
// between two floats and round the other way from the 80-bit product; above 2^17
// the float's last bit shows in three decimals. These dialogues were sought out for
// such a product in an early record, so that each run is small.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

struct precision_case {
  const char* what;
  const char* answers;
  std::vector<std::string> options;
  size_t record;               // its index among the body lines
  const char* expected;        // as the 80-bit format has it
  const char* through_double;  // the same record when the formulas use a double
};

TEST(ExtendedPrecisionTest, ProductsThatADoubleRoundsTwiceComeOutAsIn80Bits) {
  const precision_case cases[] = {
      {"SPHERES, the ring radius of ring 15 of 19",
       "s1\n19\n1\n211731.094\n0 0 0\nB",
       {},
       30,
       "sphere { center  51976.902   0.000 -205252.188 radius  1.000 }",
       "sphere { center  51976.898   0.000 -205252.188 radius  1.000 }"},
      {"SPHERES in CTDS, ring 15361 of 24080",
       "s1\n24080\n1\n177026.188\n0 0 0\n32000\n",
       {"-CT"},
       30722,
       "   -114617.648    0.000  -134911.328   1.000 ",
       "   -114617.656    0.000  -134911.328   1.000 "},
      {"GRIDS with extended options, row 5 of 17 alone",
       "g4\n0\n1\n17\n5\n6\n1\n0.5\n180234.234\n0 0 0\nG",
       {"-XT"},
       0,
       "sphere { center  143830.016   0.000  108615.391 radius  1.000 }",
       "sphere { center  143830.031   0.000  108615.391 radius  1.000 }"},
      {"GRIDS plates, the ring radius of row 13 of 24",
       "g1\n24\n1\n0.5\n184909.75\n0 0 0\nP",
       {},
       87,
       "    vertex  183327.828   0.000 -24135.574",
       "    vertex  183327.812   0.000 -24135.574"},
      {"SPIRALS, step 5 of 17: its ring radius carried into x and y",
       "pf1\n17\n1\n1\n1\n180234.234\n0 0 0\nB",
       {},
       5,
       "sphere { center  138339.406 -39360.945  108615.391 radius  1.000 }",
       "sphere { center  138339.406 -39360.949  108615.391 radius  1.000 }"},
  };
  for (const precision_case& c : cases) {
    const tool_result result = run_tool(c.answers, c.options);
    ASSERT_EQ(result.status, 0) << c.what;
    const std::vector<std::string> body = body_lines(result.file);
    ASSERT_GT(body.size(), c.record) << c.what;
    EXPECT_EQ(body[c.record], c.expected) << c.what << " (a double gives \"" << c.through_double << "\")";
  }
}

}  // namespace
