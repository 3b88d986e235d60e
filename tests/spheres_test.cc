// SPHERES end to end: the worked runs byte for byte, and the counts of the lattice.
#include <gtest/gtest.h>

#include <string>

#include "tool_run.h"

namespace {

TEST(SpheresTest, WorkedRunsMatchTheirFilesByteForByte) {
  // Horizontal and vertical counts, sphere radius, final radius, offset, then the
  // look, or in CTDS the group size.
  expect_golden_files({
      {"spheres_smooth_4x4.vo", typed({'s', "4", "4", "1", "10", "0 0 0", 'S'}), {}},
      {"spheres_beaded_3x2_offset.vo", typed({'s', "3", "2", "0.5", "10", "1 2 3", 'B'}), {}},
      {"spheres_ctds_4x4_groups5.vo", typed({'s', "4", "4", "1", "10", "0 0 0", "5"}), {"-CT"}},
  });
}

TEST(SpheresTest, ConsoleDialogueOfAWholeRun) {
  const tool_result result = run_tool("s4\n4\n1\n10\n0 0 0\nS");
  EXPECT_EQ(result.out, golden("spheres_smooth_4x4.out"));
}

TEST(SpheresTest, TheFirstRecordsOfTheSmoothRunAreTheWorkedOnes) {
  const std::vector<std::string> body = body_lines(run_tool("s4\n4\n1\n10\n0 0 0\nS").file);
  ASSERT_GE(body.size(), 10u);
  EXPECT_EQ(body[0], "sphere { center  10.000   0.000   0.000 radius  1.000 }");
  EXPECT_EQ(body[1], "sphere { center  -0.000  10.000   0.000 radius  1.000 }");
  EXPECT_EQ(body[4],
            "cone { base   0.000 -10.000   0.000  base_radius  1.000  apex -10.000  -0.000   0.000  "
            "apex_radius  1.000 }");
  EXPECT_EQ(body[9],
            "cone { base   0.000  -0.000  10.000  base_radius  1.000  apex  -0.000   0.000  10.000  "
            "apex_radius  1.000 }");
}

struct count_case {
  const char* answers;  // horizontal, vertical, then the rest
  const char* spheres;
  const char* cones;
};

TEST(SpheresTest, CountsOfTheLattice) {
  const count_case cases[] = {
      {"1\n1\n1\n10\n0 0 0\nS", "4", "1"},    // one cone, at position 1 of ring 1
      {"2\n1\n1\n10\n0 0 0\nS", "6", "2"},    // both in ring 1
      {"5\n3\n1\n10\n0 0 0\nS", "24", "18"},  // v * h + h - 2
      {"5\n3\n1\n10\n0 0 0\nB", "24", "0"},  {"-4\n4\n1\n10\n0 0 0\nS", "0", "0"},
      {"4\n-1\n1\n10\n0 0 0\nS", "0", "0"},
  };
  for (const count_case& c : cases) {
    const tool_result result = run_tool(std::string("s") + c.answers);
    ASSERT_EQ(result.status, 0) << c.answers;
    EXPECT_NE(result.file.find(std::string("\r\n// TOTAL # SPHERES  = ") + c.spheres +
                               "\r\n// TOTAL # CONES OR POLYGONS = " + c.cones),
              std::string::npos)
        << c.answers;
    EXPECT_NE(result.out.find(std::string("Total # spheres generated  = ") + c.spheres +
                              "\n  Total # cones or polygons = " + c.cones + "\n"),
              std::string::npos)
        << c.answers;
  }
}

TEST(SpheresTest, ANegativeCountStillWritesHeaderEchoAndTotals) {
  const tool_result result = run_tool("s-4\n4\n1\n10\n0 0 0\nB");
  const std::string closing = "\r\n   --------------------------------------------------------*/";
  EXPECT_NE(result.file.find("HORIZONTAL SPHERES = -4"), std::string::npos);
  EXPECT_EQ(result.file.substr(result.file.find(closing) + closing.size()),
            "\r\n\r\n// TOTAL # SPHERES  = 0\r\n// TOTAL # CONES OR POLYGONS = 0");
}

// 32767 positions in a ring would never end with a 16-bit index, and the 65536
// spheres would wrap a 16-bit total; a negative group size must never be reached
// by a wrapped group counter either.
TEST(SpheresTest, RunsPastTheSixteenBitCounts) {
  const tool_result result = run_tool("s32767\n1\n1\n10\n0 0 0\n-5\n", {"-CT"});
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Total # spheres generated  = 65536\n"), std::string::npos);
  const std::vector<std::string> body = body_lines(result.file);
  EXPECT_EQ(body.size(), 65536u);
  size_t blank_lines = 0;
  for (const std::string& line : body) blank_lines += line.empty();
  EXPECT_EQ(blank_lines, 0u);
  EXPECT_TRUE(ends_with(result.file, "\r\n;\r\n; TOTAL # coordinates  = 65536"));
}

TEST(SpheresTest, SmoothRunPastTheSixteenBitCountKeepsItsCones) {
  // Two rings of 32768 spheres: every position but 0 of ring 1, and 32765 of ring 0.
  const tool_result result = run_tool("s32767\n1\n1\n10\n0 0 0\nS");
  ASSERT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Total # spheres generated  = 65536\n  Total # cones or polygons = 65532\n"),
            std::string::npos);
}

}  // namespace
