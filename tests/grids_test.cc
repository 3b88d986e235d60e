// GRIDS end to end: the worked runs byte for byte, and the cases of the cell walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

struct printed_point {
  double x, y, z;  // as printed, three decimals
};

// The sphere and cone records of the scene dialect, in the file's formats.
std::string sphere_record(printed_point p, double radius) {
  char text[128];
  std::snprintf(text, sizeof text, "sphere { center % 7.3f % 7.3f % 7.3f radius % 5.3f }", p.x, p.y, p.z,
                radius);
  return text;
}

std::string cone_record(printed_point base, printed_point apex, double radius) {
  char text[192];
  std::snprintf(
      text, sizeof text,
      "cone { base % 7.3f % 7.3f % 7.3f  base_radius % 5.3f  apex % 7.3f % 7.3f % 7.3f  apex_radius % 5.3f }",
      base.x, base.y, base.z, radius, apex.x, apex.y, apex.z, radius);
  return text;
}

// A grid-bars cell: spheres at A, B, C, D, then cones along A, D, B, C.
std::vector<std::string> bars_cell(printed_point a, printed_point b, printed_point c, printed_point d,
                                   double intersection_radius, double connector_radius) {
  return {sphere_record(a, intersection_radius), sphere_record(b, intersection_radius),
          sphere_record(c, intersection_radius), sphere_record(d, intersection_radius),
          cone_record(a, d, connector_radius),   cone_record(d, b, connector_radius),
          cone_record(b, c, connector_radius),   cone_record(c, a, connector_radius)};
}

TEST(GridsTest, WorkedRunsMatchTheirFilesByteForByte) {
  // Vertical divisions (with -XT its start and end), horizontal divisions (likewise),
  // intersection radius, connector radius, final radius, offset, look; CTDS asks
  // neither the connector radius nor the look.
  expect_golden_files({
      {"grids_bars_2x2.vo", typed({'g', "2", "2", "1", "0.5", "10", "0 0 0", 'G'}), {}},
      {"grids_plates_2x2.vo", typed({'g', "2", "2", "1", "0.5", "10", "0 0 0", 'P'}), {}},
      {"grids_extended_bars.vo",
       typed({'g', "4", "0", "1", "4", "1", "2", "0.5", "0.25", "10", "1 2 3", 'G'}),
       {"-XT"}},
      {"grids_extended_plates.vo",
       typed({'g', "4", "0", "1", "4", "1", "2", "0.5", "0.25", "10", "1 2 3", 'p'}),
       {"-XT"}},
      {"grids_extended_ctds.vo",
       typed({'g', "4", "0", "1", "4", "1", "2", "0.5", "10", "1 2 3"}),
       {"-XT", "-CT"}},
  });
}

TEST(GridsTest, TheFirstCellSitsAtTheNorthPole) {
  const std::vector<std::string> body = body_lines(run_tool("g2\n2\n1\n0.5\n10\n0 0 0\nP").file);
  const std::vector<std::string> first_plate(body.begin(), body.begin() + 7);
  EXPECT_EQ(first_plate, (std::vector<std::string>{
                             "polygon {",
                             "    points 4",
                             "    vertex   0.000   0.000  10.000",
                             "    vertex  10.000   0.000  -0.000",
                             "    vertex -10.000  -0.000  -0.000",
                             "    vertex   0.000   0.000  10.000",
                             "        }",
                         }));
}

TEST(GridsTest, CtdsDialectAsksNeitherConnectorNorLook) {
  const tool_result result = run_tool("g4\n0\n1\n4\n1\n2\n0.5\n10\n1 2 3\n", {"-XT", "-CT"});
  EXPECT_EQ(result.out.find("connector bars"), std::string::npos);
  EXPECT_EQ(result.out.find("Grids or Plates"), std::string::npos);
  EXPECT_NE(result.file.find(";          RADIUS OF CONNECTOR CONES =    0.000\r\n"), std::string::npos);
  EXPECT_NE(result.file.find(";                        OUTPUT LOOK = GRIDS "), std::string::npos);
}

struct walk_case {
  const char* what;
  std::string input;
  std::vector<std::string> options;
  const char* echo;  // a line the header must hold, or ""
  int body_lines;
  const char* spheres;
  const char* cones_or_polygons;
};

TEST(GridsTest, CellWalkCases) {
  // Each input: vertical divisions (with -XT its start and end), horizontal divisions
  // (likewise), intersection radius, connector radius (not in CTDS), final radius,
  // offset, look (not in CTDS).
  const walk_case cases[] = {
      {"start above end is exchanged",
       typed({'g', "4", "1", "0", "4", "2", "1", "0.5", "0.25", "10", "1 2 3", 'G'}),
       {"-XT"},
       "STARTING HORIZONTAL DISECTION = 1\r\n",
       8,
       "4",
       "4"},
      {"start equal to end gives no cells",
       typed({'g', "4", "1", "1", "4", "0", "4", "0.5", "0.25", "10", "0 0 0", 'G'}),
       {"-XT"},
       "ENDING VERTICAL DISECTION = 1\r\n",
       0,
       "0",
       "0"},
      {"ranges past the count continue the angles",
       typed({'g', "4", "0", "6", "4", "3", "6", "0.5", "0.25", "10", "0 0 0", 'G'}),
       {"-XT"},
       "",
       6 * 3 * 8,
       "72",
       "72"},
      {"a negative count with extended options mirrors",
       typed({'g', "-4", "0", "2", "4", "0", "1", "1", "0", "10", "0 0 0", 'P'}),
       {"-XT"},
       "",
       2 * 7,
       "0",
       "2"},
      {"a negative count without them writes no cells",
       typed({'g', "-8", "3", "1", "0.5", "10", "0 0 0", 'G'}),
       {},
       "VERTICAL DISECTIONS = -8\r\n",
       0,
       "0",
       "0"},
      {"zero intersection radius keeps the cones",
       typed({'g', "8", "3", "0", "0.5", "10", "0 0 0", 'G'}),
       {},
       "",
       24 * 4,
       "0",
       "96"},
      {"both radii at zero leave the body empty",
       typed({'g', "8", "3", "-1", "0", "10", "0 0 0", 'g'}),
       {},
       "",
       0,
       "0",
       "0"},
      {"plates whatever the radii",
       typed({'g', "8", "3", "-1", "0", "10", "0 0 0", 'p'}),
       {},
       "OUTPUT LOOK = PLATES \r\n",
       24 * 7,
       "0",
       "24"},
      {"CTDS with no intersection radius: one line per cell",
       typed({'g', "8", "3", "0", "10", "0 0 0"}),
       {"-CT"},
       "",
       24,
       "0",
       ""},
      {"CTDS with one: five lines and four blanks per cell",
       typed({'g', "8", "3", "0.1", "10", "0 0 0"}),
       {"-CT"},
       "",
       24 * 9,
       "96",
       ""},
  };
  for (const walk_case& c : cases) {
    const tool_result result = run_tool(c.input, c.options);
    ASSERT_EQ(result.status, 0) << c.what;
    if (*c.echo) {
      EXPECT_NE(result.file.find(c.echo), std::string::npos) << c.what;
    }
    EXPECT_EQ(body_lines(result.file).size(), size_t(c.body_lines)) << c.what;
    const bool ctds = !c.options.empty() && c.options.back() == "-CT";
    const std::string totals = ctds ? std::string("\r\n;\r\n; TOTAL # coordinates  = ") + c.spheres
                                    : std::string("// TOTAL # SPHERES  = ") + c.spheres +
                                          "\r\n// TOTAL # CONES OR POLYGONS = " + c.cones_or_polygons;
    EXPECT_TRUE(ends_with(result.file, totals)) << c.what;
  }
}

TEST(GridsTest, AnExchangedRangeGivesTheCellsOfTheOrderedOne) {
  const std::string ordered = run_tool("g4\n0\n1\n4\n1\n2\n0.5\n0.25\n10\n1 2 3\nG", {"-XT"}).file;
  const std::string exchanged = run_tool("g4\n1\n0\n4\n2\n1\n0.5\n0.25\n10\n1 2 3\nG", {"-XT"}).file;
  EXPECT_EQ(exchanged, ordered);
}

TEST(GridsTest, ANegativeCountWithExtendedOptionsMirrorsTheLattice) {
  const std::vector<std::string> forward =
      body_lines(run_tool("g4\n0\n2\n4\n1\n2\n0.5\n10\n0 0 0\n", {"-XT", "-CT"}).file);
  const std::vector<std::string> mirrored =
      body_lines(run_tool("g-4\n0\n2\n4\n1\n2\n0.5\n10\n0 0 0\n", {"-XT", "-CT"}).file);
  ASSERT_EQ(forward.size(), 18u);
  ASSERT_EQ(mirrored.size(), forward.size());
  for (size_t i = 0; i < forward.size(); ++i) {
    const std::vector<double> a = numbers_in(forward[i]), b = numbers_in(mirrored[i]);
    ASSERT_EQ(a.size(), b.size());
    if (a.empty()) continue;
    EXPECT_EQ(b[0], a[0]) << i;
    EXPECT_EQ(b[1], -a[1]) << i;
    EXPECT_EQ(b[2], a[2]) << i;
  }
}

TEST(GridsTest, CtdsCellRepeatsCornerAWithoutABlankLine) {
  const std::vector<std::string> body =
      body_lines(run_tool("g4\n0\n2\n4\n1\n2\n0.5\n10\n1 2 3\n", {"-XT", "-CT"}).file);
  ASSERT_EQ(body.size(), 18u);
  EXPECT_EQ(body[8], body[0]);    // A again closes the first cell
  EXPECT_EQ(body[9], body[4]);    // the second cell's A is the first one's C
  EXPECT_FALSE(body[9].empty());  // and follows the repeated line directly
  EXPECT_EQ(body[17], body[9]);
}

TEST(GridsTest, PolygonVerticesKeepDoublePrecision) {
  // Corner A of the cell is x = 7.071 and floats are 2 apart at 3e7: the sphere's
  // sum rounds to 30000008, the polygon's keeps its decimals.
  const char* cell = "g4\n0\n1\n4\n1\n2\n0.5\n0.25\n10\n30000000 0 0\n";
  const std::vector<std::string> plate = body_lines(run_tool(cell + std::string("P"), {"-XT"}).file);
  ASSERT_GE(plate.size(), 3u);
  EXPECT_EQ(plate[2], "    vertex  30000007.071   0.000   7.071");
  const std::vector<std::string> bars = body_lines(run_tool(cell + std::string("G"), {"-XT"}).file);
  ASSERT_GE(bars.size(), 1u);
  EXPECT_EQ(bars[0], "sphere { center  30000008.000   0.000   7.071 radius  0.500 }");
}

TEST(GridsTest, ZeroDivisionsStopBeforeTheFile) {
  const struct {
    std::string input;
    std::vector<std::string> options;
  } cases[] = {
      {"g0\n2\n1\n0.5\n10\n0 0 0\nG", {}},
      {"g2\n0\n1\n0.5\n10\n0 0 0\nG", {}},
      // An empty answer leaves the count at 0, whatever the answer before it was.
      {"g\n2\n1\n0.5\n10\n0 0 0\nG", {}},
      {"g2\n\n1\n0.5\n10\n0 0 0\nG", {}},
      {"g4\n0\n1\n\n1\n2\n0.5\n0.25\n10\n1 2 3\nG", {"-XT"}},
      {"g4\n0\n1\n\n1\n2\n0.5\n10\n1 2 3\n", {"-XT", "-CT"}},
  };
  for (const auto& c : cases) {
    // No file is created, and an earlier one is not emptied.
    for (const bool earlier_file : {false, true}) {
      scratch_dir dir;
      if (earlier_file) write_file(dir.file("sphere.vo"), "earlier run");
      const tool_result result = run_tool_in(dir, c.input, c.options);
      EXPECT_EQ(result.status, 3) << c.input;
      EXPECT_EQ(result.err, "Floating point error: Divide by 0.\nAbnormal program termination\n") << c.input;
      EXPECT_EQ(result.wrote_file, earlier_file) << c.input;
      if (earlier_file) {
        EXPECT_EQ(result.file, "earlier run") << c.input;
      }
    }
  }
}

// Worked example 2's lattice (4 vertical and 4 horizontal divisions, final radius 10,
// offset 1 2 3) on row 1, whose rings are rho0 = z0 = 7.071 and rho1 = 10, z1 = 0,
// in columns of a quarter turn: a range that starts at another column than 0
// takes that column's own angles.
TEST(GridsTest, ARangeStartingAtAnotherColumnTakesItsOwnAngles) {
  const struct {
    const char* what;
    const char* columns;  // the vertical start and end
    std::vector<std::string> body;
  } cases[] = {
      // Columns 1 and 2 lie at +y and at -x.
      {"column 1", "1\n2",
       bars_cell({1, 9.071, 10.071}, {-9, 2, 3}, {-6.071, 2, 10.071}, {1, 12, 3}, 0.5, 0.25)},
      // Column -1 lies at -y, column 0 at +x.
      {"column -1", "-1\n0",
       bars_cell({1, -5.071, 10.071}, {11, 2, 3}, {8.071, 2, 10.071}, {1, -8, 3}, 0.5, 0.25)},
  };
  for (const auto& c : cases) {
    const std::string input = std::string("g4\n") + c.columns + "\n4\n1\n2\n0.5\n0.25\n10\n1 2 3\nG";
    const tool_result result = run_tool(input, {"-XT"});
    ASSERT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(body_lines(result.file), c.body) << c.what;
  }
}

// A lattice point depends on its row and column alone: the cells of one column
// are the same records whichever column the range starts at.
TEST(GridsTest, ACellIsTheSameWhereverItsRangeStarts) {
  const auto cells_of = [](int start, int end, char look) {
    const std::string input = "g6\n" + std::to_string(start) + "\n" + std::to_string(end) +
                              "\n5\n1\n3\n0.5\n0.25\n10\n1 2 3\n" + look;
    const tool_result result = run_tool(input, {"-XT"});
    EXPECT_EQ(result.status, 0) << input;
    return body_lines(result.file);
  };
  for (char look : {'G', 'P'}) {
    const size_t lines_per_cell = look == 'G' ? 8 : 7;
    const std::vector<std::string> whole = cells_of(-2, 4, look);  // rows 1 and 2, columns -2 to 3
    ASSERT_EQ(whole.size(), 2 * 6 * lines_per_cell) << look;
    for (int start : {-1, 0, 1, 3}) {
      const std::vector<std::string> part = cells_of(start, 4, look);
      const size_t columns = size_t(4 - start);
      ASSERT_EQ(part.size(), 2 * columns * lines_per_cell) << look << start;
      for (size_t row = 0; row < 2; ++row) {
        const auto whole_row = whole.begin() + long((row * 6 + size_t(start + 2)) * lines_per_cell);
        const auto part_row = part.begin() + long(row * columns * lines_per_cell);
        EXPECT_TRUE(std::equal(part_row, part_row + long(columns * lines_per_cell), whole_row))
            << look << ": the range from column " << start << ", row " << row + 1;
      }
    }
  }
}

}  // namespace
