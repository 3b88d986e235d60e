// The exporter's reader of both dialects, and its errors.
#include "export/vo_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

// Every record handed over, kept by kind.
struct collected : record_sink {
  std::vector<sphere_record> spheres;
  std::vector<cone_record> cones;
  std::vector<polygon_record> polygons;
  vo_summary summary{};
  void sphere(const sphere_record& s) override { spheres.push_back(s); }
  void cone(const cone_record& c) override { cones.push_back(c); }
  void polygon(const polygon_record& p) override { polygons.push_back(p); }
};

collected read_all(const std::string& bytes) {
  collected records;
  records.summary = read_vo_bytes(bytes, records);
  return records;
}

const std::string SCENE_HEADER = "\r\n/*----------\r\n INPUT VALUES:\r\n \r\n   -----*/";
const std::string CTDS_HEADER = ";----------\r\n; INPUT VALUES:\r\n;\r\n;  -----*/";

TEST(VoReaderTest, ReadsTheGoldenFilesOfBothDialects) {
  const collected bars = read_all(golden("grids_bars_2x2.vo"));
  EXPECT_FALSE(bars.summary.ctds);
  EXPECT_EQ(bars.summary.spheres, 16);
  EXPECT_EQ(bars.summary.cones, 16);
  EXPECT_EQ(bars.spheres.size(), 16u);
  EXPECT_EQ(bars.cones.size(), 16u);
  EXPECT_EQ(bars.spheres[0].centre.z, 10.0);
  EXPECT_EQ(bars.cones[0].apex.x, 10.0);
  EXPECT_EQ(bars.cones[0].base_radius, 0.5);

  const collected plates = read_all(golden("grids_plates_2x2.vo"));
  ASSERT_EQ(plates.polygons.size(), 4u);
  EXPECT_EQ(plates.polygons[0].vertex[1].x, 10.0);

  const collected spiral = read_all(golden("spirals_ctds_1x4_groups2.vo"));
  EXPECT_TRUE(spiral.summary.ctds);
  ASSERT_EQ(spiral.spheres.size(), 5u);
  EXPECT_EQ(spiral.spheres[1].centre.x, 7.071);
  EXPECT_EQ(spiral.spheres[1].radius, 2.0);
}

TEST(VoReaderTest, AcceptsPlainLineEnds) {
  const collected file = read_all(
      "\n/*\n*/\nsphere { center 1 2 3 radius 0.5 }\n\n// TOTAL # SPHERES  = 1\n"
      "// TOTAL # CONES OR POLYGONS = 0");
  ASSERT_EQ(file.spheres.size(), 1u);
  EXPECT_EQ(file.spheres[0].centre.y, 2.0);
}

struct bad_case {
  std::string bytes;
  size_t line;
  const char* message;
};

TEST(VoReaderTest, MalformedFilesAreReportedWithTheirLine) {
  const std::string totals_1_0 = "\r\n\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 0";
  const std::string sphere = "\r\nsphere { center 1 2 3 radius 0.5 }";
  const bad_case cases[] = {
      {"", 1, "an empty file"},
      {"sphere { center 1 2 3 radius 0.5 }", 1, "neither dialect"},
      {"\r\nsphere", 2, "no header comment"},
      {"\r\n/*---\r\n still the header", 3, "not closed"},
      {SCENE_HEADER + "\r\nsphere { center 1 2 radius 0.5 }" + totals_1_0, 6, "not a record"},
      {SCENE_HEADER + "\r\nsphere { center 1 2 x radius 0.5 }" + totals_1_0, 6, "not a finite number: \"x\""},
      {SCENE_HEADER + "\r\nsphere { center 1 2 inf radius 0.5 }" + totals_1_0, 6, "not a finite number"},
      {SCENE_HEADER + "\r\ncone { base 1 2 3  base_radius 1  apex 1 2 }", 6, "not a record"},
      {SCENE_HEADER + "\r\npolygon {\r\n    points 4\r\n    vertex 1 2 3\r\n    vertex 1 2 3", 6,
       "cut short by the end of the file"},
      {SCENE_HEADER + "\r\npolygon {\r\n    points 4\r\n    vertex 1 2 3\r\n        }", 9,
       "fewer than four vertices"},
      {SCENE_HEADER + "\r\npolygon {\r\n    points 3", 7, "\"points 4\""},
      {SCENE_HEADER +
           "\r\npolygon {\r\n points 4\r\n vertex 1 2 3\r\n vertex 1 2 3\r\n vertex 1 2 3\r\n vertex 1 2 3"
           "\r\nsphere { center 1 2 3 radius 0.5 }",
       12, "not closed"},
      {SCENE_HEADER + sphere, 6, "cut short"},
      {SCENE_HEADER + sphere + "\r\n\r\n// TOTAL # SPHERES  = 2\r\n// TOTAL # CONES OR POLYGONS = 0", 8,
       "do not count the records"},
      {SCENE_HEADER + sphere + totals_1_0 + "\r\nsphere { center 1 2 3 radius 0.5 }", 10,
       "text after the totals"},
      {CTDS_HEADER + "\r\n     1.000    2.000    3.000   0.500 ", 5, "cut short"},
      {CTDS_HEADER + "\r\n     1.000    2.000    3.000 \r\n;\r\n; TOTAL # coordinates  = 1", 5,
       "x, y, z and a radius"},
      {CTDS_HEADER + "\r\n     1.000    2.000    3.000  0.5\r\n;\r\n; TOTAL # coordinates  = one", 7,
       "without its count"},
  };
  for (const bad_case& c : cases) {
    try {
      read_all(c.bytes);
      ADD_FAILURE() << "read without an error: " << c.message;
    } catch (const vo_error& error) {
      EXPECT_EQ(error.line(), c.line) << c.message << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
