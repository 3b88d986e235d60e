// SPIRALS end to end: the worked runs byte for byte, and the radius profile.
#include <gtest/gtest.h>

#include <string>

#include "tool_run.h"

namespace {

TEST(SpiralsTest, WorkedRunsMatchTheirFilesByteForByte) {
  // Direction, turns, spheres per turn, start, middle and end radius, final radius,
  // offset, then the look, or in CTDS the group size.
  expect_golden_files({
      {"spirals_smooth_1x4.vo", typed({'p', 'F', "1", "4", "1", "2", "1", "10", "0 0 0", 'S'}), {}},
      {"spirals_ctds_1x4_groups2.vo",
       typed({'p', 'f', "1", "4", "1", "2", "1", "10", "0 0 0", "2"}),
       {"-ct"}},
      {"spirals_backwards_smooth_1x4.vo", typed({'p', 'B', "1", "4", "1", "2", "1", "10", "1 2 3", 's'}), {}},
  });
}

TEST(SpiralsTest, TheDirectionComesFirstAndTheGroupSizeLast) {
  const tool_result result = run_tool("pxb1\n4\n1\n2\n1\n10\n0 0 0\n2\n", {"-CT"});
  const std::string direction = "\nDo you want spiral to turn Forwards or Backwards ( F or B )\n";
  EXPECT_NE(result.out.find("-=< SPIRALS >=-\n" + direction + "x" + direction + "b\nEnter number of turns"),
            std::string::npos);
  EXPECT_TRUE(ends_with(result.out.substr(0, result.out.find("\n\n  Total")),
                        "\nOff-center location (X Y Z) seperated by spaces\n"
                        "\nHow many coordinates generated befor leaving a blank line\n"));
  EXPECT_NE(result.file.find(";                        OUTPUT LOOK = BEADED \r\n"), std::string::npos);
}

TEST(SpiralsTest, BackwardsNegatesEveryXBeforeTheOffset) {
  const std::vector<std::string> forwards = body_lines(run_tool("pf2\n7\n1\n2\n1\n10\n0 0 0\ns").file);
  const std::vector<std::string> backwards = body_lines(run_tool("pb2\n7\n1\n2\n1\n10\n0 0 0\ns").file);
  ASSERT_EQ(forwards.size(), 15u + 13u);
  ASSERT_EQ(backwards.size(), forwards.size());
  for (size_t i = 0; i < forwards.size(); ++i) {
    const std::vector<double> f = numbers_in(forwards[i]), b = numbers_in(backwards[i]);
    ASSERT_EQ(f.size(), b.size());
    for (size_t k = 0; k < f.size(); ++k) {
      const bool is_x = f.size() == 4 ? k == 0 : k == 0 || k == 4;
      EXPECT_EQ(b[k], is_x ? -f[k] : f[k]) << forwards[i] << " / " << backwards[i];
    }
  }
}

struct profile_case {
  const char* turns_and_spheres;
  std::vector<double> radii;  // the sphere radii in order, radii 1, 2 and 1 asked
  int cones;                  // in the smooth look
};

TEST(SpiralsTest, RadiusProfiles) {
  const profile_case cases[] = {
      {"1\n1\n", {3.0, 1.0}, 0},
      {"1\n2\n", {2.0, 1.0, 0.0}, 1},  // the midpoint lies exactly half-way and decreases
      {"1\n5\n", {1.4, 1.8, 2.2, 1.8, 1.4, 1.0}, 4},
      {"2\n7\n",
       {1.143, 1.286, 1.429, 1.571, 1.714, 1.857, 2.0, 2.143, 2.0, 1.857, 1.714, 1.571, 1.429, 1.286, 1.143},
       13},
      {"1\n-4\n", {}, 0},
      {"200\n200\n", {}, 0},  // the 16-bit product is -25536
  };
  for (const profile_case& c : cases) {
    const tool_result result = run_tool(std::string("pf") + c.turns_and_spheres + "1\n2\n1\n10\n0 0 0\ns");
    ASSERT_EQ(result.status, 0) << c.turns_and_spheres;
    std::vector<double> radii;
    int cones = 0;
    for (const std::string& line : body_lines(result.file)) {
      if (line.rfind("sphere", 0) == 0) radii.push_back(numbers_in(line).at(3));
      cones += line.rfind("cone", 0) == 0;
    }
    EXPECT_EQ(radii, c.radii) << c.turns_and_spheres;
    EXPECT_EQ(cones, c.cones) << c.turns_and_spheres;
  }
}

// An empty answer for the starting radius reads as 0, as typing 0 does; the
// radius it sets shapes the file.
TEST(SpiralsTest, AnEmptyStartingRadiusLeavesItAtZero) {
  const tool_result empty = run_tool("pF1\n4\n\n2\n1\n10\n0 0 0\nS");
  const tool_result zero = run_tool("pF1\n4\n0\n2\n1\n10\n0 0 0\nS");
  const tool_result seven = run_tool("pF1\n4\n7\n2\n1\n10\n0 0 0\nS");
  ASSERT_EQ(empty.status, 0);
  EXPECT_EQ(empty.file, zero.file);
  EXPECT_NE(empty.file.find("STARTING SPIRAL RADIUS =  0.000\r\n"), std::string::npos);
  EXPECT_NE(seven.file, zero.file);
}

TEST(SpiralsTest, TheStepCountIsTheSixteenBitProduct) {
  // 3 x 30000 wraps to 24464 steps, while the radius steps divide by 45000.
  const tool_result wrapped = run_tool("pf3\n30000\n1\n2\n1\n10\n0 0 0\n0\n", {"-CT"});
  ASSERT_EQ(wrapped.status, 0);
  EXPECT_TRUE(ends_with(wrapped.file, "; TOTAL # coordinates  = 24465"));
  const std::vector<std::string> body = body_lines(wrapped.file);
  ASSERT_EQ(body.size(), 24465u);
  // Half-way the radius has grown by about 12232 / 45000, not to the middle radius.
  EXPECT_NEAR(numbers_in(body[12231]).at(3), 1.0 + 12232.0 / 45000.0, 0.002);
  // 32767 steps would never end with a 16-bit index: 32768 spheres, counted true.
  const tool_result largest = run_tool("pf1\n32767\n1\n2\n1\n10\n0 0 0\ns");
  ASSERT_EQ(largest.status, 0);
  EXPECT_NE(largest.out.find("Total # spheres generated  = 32768\n  Total # cones or polygons = 32766\n"),
            std::string::npos);
}

TEST(SpiralsTest, AZeroStepCountStopsBeforeTheFile) {
  for (const char* counts : {"0\n4\n", "4\n0\n", "256\n256\n"}) {
    scratch_dir dir;
    const tool_result result = run_tool_in(dir, std::string("pf") + counts + "1\n2\n1\n10\n0 0 0\nS");
    EXPECT_EQ(result.status, 3) << counts;
    EXPECT_EQ(result.err, "Floating point error: Divide by 0.\nAbnormal program termination\n") << counts;
    EXPECT_FALSE(result.wrote_file) << counts;
  }
}

}  // namespace
