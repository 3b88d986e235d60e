// The exporter's reader of both dialects, and its errors.
#include "export/read/vo_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/read/decimal_text.h"
#include "export/read/line_source.h"
#include "tool_process.h"
#include "tool_run.h"

namespace {

// Every record handed over, kept by kind.
struct collected : record_sink {
  std::vector<sphere_record> spheres;
  std::vector<cone_record> cones;
  std::vector<polygon_record> polygons;
  // Holds what the read returned, not what the overrides counted, so tests can check the reader's
  // own totals against the lengths of the vectors. It stays zeroed until a read has ended without
  // an exception.
  vo_summary summary{};
  void sphere(const sphere_record& s) override { spheres.push_back(s); }
  void cone(const cone_record& c) override { cones.push_back(c); }
  void polygon(const polygon_record& p) override { polygons.push_back(p); }
};

// Reads a whole file held in memory. A malformed one leaves through the reader's vo_error, and the
// records collected up to then are lost with the local object.
collected read_all(const std::string& bytes) {
  collected records;
  // The same object is the sink during the call and takes the returned summary afterwards.
  records.summary = read_vo_bytes(bytes, records);
  return records;
}

const std::string SCENE_HEADER = "\r\n/*----------\r\n INPUT VALUES:\r\n \r\n   -----*/";
const std::string CTDS_HEADER = ";----------\r\n; INPUT VALUES:\r\n;\r\n;  -----*/";
const std::string CTDS_GRIDS_HEADER =
    ";----------\r\n; INPUT VALUES:\r\n;\r\n;     SPHERE TYPE = GRIDS\r\n;  -----*/";
// Carries its own leading line end, so copies can be strung together, each adding one line.
const std::string COORDINATE = "\r\n     1.000    2.000    3.000   0.500 ";
// A GRIDS cell as a coordinate list: corners A, B, C, D, and A again to close it.
const std::string GRID_CELL =
    "\r\n     1.000    2.000    3.000   0.500 \r\n\r\n     4.000    5.000    6.000   0.500 \r\n"
    "\r\n     7.000    8.000    9.000   0.500 \r\n\r\n    10.000   11.000   12.000   0.500 \r\n"
    "\r\n     1.000    2.000    3.000   0.500 ";

TEST(VoReaderTest, ReadsTheGoldenFilesOfBothDialects) {
  const collected bars = read_all(golden("grids_bars_2x2.vo"));
  EXPECT_FALSE(bars.summary.ctds);
  // The summary and the collected records are checked separately, since a correct total does not
  // prove that the sink was handed as many records.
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
  // Exact comparison is meant: the reader must give the double nearest to the decimal text, which
  // is also what the literal 7.071 stands for.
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

// The total in the text and the number of records handed over may differ under GRIDS. Two cells
// give ten coordinate lines, of which the file counts 2 * 4 = 8; corners with a zero radius are
// handed over as well, though the file counts none of them.
TEST(VoReaderTest, CoordinateTotalsCountWhatTheShapeWrites) {
  struct count_case {
    const char* what;
    std::string bytes;
    // How many records the sink must get, not the number written in the totals line: 10 where the
    // text says 8.
    long long coordinates;
  };
  const count_case cases[] = {
      {"every coordinate", CTDS_HEADER + COORDINATE + COORDINATE + "\r\n;\r\n; TOTAL # coordinates  = 2", 2},
      {"GRIDS: four of each cell's five",
       CTDS_GRIDS_HEADER + GRID_CELL + GRID_CELL + "\r\n;\r\n; TOTAL # coordinates  = 8", 10},
      {"GRIDS of corners without radius: none",
       CTDS_GRIDS_HEADER +
           "\r\n     1.000    2.000    3.000   0.000 \r\n     4.000    5.000    6.000   0.000 " +
           "\r\n;\r\n; TOTAL # coordinates  = 0",
       2},
      {"no coordinates", CTDS_GRIDS_HEADER + "\r\n;\r\n; TOTAL # coordinates  = 0", 0},
      {"a line end after the totals", CTDS_HEADER + COORDINATE + "\r\n;\r\n; TOTAL # coordinates  = 1\r\n",
       1},
  };
  // The exception is caught inside the loop, so that one refused case is reported by its name and
  // the others still run.
  for (const count_case& c : cases) {
    try {
      const collected file = read_all(c.bytes);
      EXPECT_EQ(file.summary.spheres, c.coordinates) << c.what;
      EXPECT_EQ((long long)file.spheres.size(), c.coordinates) << c.what;
    } catch (const vo_error& error) {
      ADD_FAILURE() << c.what << ": line " << error.line() << ": " << error.what();
    }
  }
}

// Whether both read the same bits, or both refuse.
bool same_reading(const std::string& word, std::string& why) {
  // On a refusal this value is never compared, so parse_decimal need not leave anything particular
  // in it.
  double fast = 0;
  const bool taken = parse_decimal(word, fast);
  char* end = nullptr;
  const double exact = std::strtod(word.c_str(), &end);
  // strtod reads the longest number a text starts with, so "1.5x" counts as taken only if end
  // reached the last character. The empty word needs its own test, because end then equals the
  // start and would look like a full reading. isfinite turns away "inf", "nan" and the overflowing
  // "1e400"; "1e-400" underflows to a finite value and must be accepted.
  const bool strtod_takes = !word.empty() && end == word.c_str() + word.size() && std::isfinite(exact);
  why = "\"" + word + "\": " + (taken ? std::to_string(fast) : "refused");
  // Bytes are compared, because == would let 0.0 pass for -0.0 and so hide a lost sign.
  return taken == strtod_takes && (!taken || std::memcmp(&fast, &exact, sizeof fast) == 0);
}

TEST(VoReaderTest, NumbersReadAsStrtodReadsThem) {
  std::string why;
  // The words pair spellings strtod takes, such as ".5", "5." and "0x1p3", with ones it takes in
  // part or not at all. 9007199254740993 is 2^53 + 1, which no double holds, so it tests the
  // rounding of long digit strings: the result must be 9007199254740992.
  for (const char* word : {"10.000",
                           "-0.000",
                           "0.001",
                           "-7.071",
                           "123456789012.345",
                           "999999999999999",
                           "1234567890123456.5",
                           "9007199254740993",
                           "0.1",
                           "-7.0710678118654752",
                           "00012.500",
                           "+1.5",
                           "1e3",
                           "1E-3",
                           ".5",
                           "-.5",
                           "5.",
                           "0x1p3",
                           "1e-400",
                           "inf",
                           "-infinity",
                           "nan",
                           "1e400",
                           "-",
                           "",
                           ".",
                           "1.5x",
                           "1.2.3",
                           "--1",
                           "1,5"}) {
    EXPECT_TRUE(same_reading(word, why)) << why;
  }
  // Every thousandth in a wide range, as the tool writes them.
  char text[32];
  // Steps by 7 thousandths: -200.000, -199.993, -199.986 and so on, about 57,000 texts. As 7
  // shares no factor with 10, the last digit runs through all ten values. The first disagreement
  // ends the test rather than filling the log.
  for (int i = -200000; i <= 200000; i += 7) {
    std::snprintf(text, sizeof text, "%.3f", i / 1000.0);
    ASSERT_TRUE(same_reading(text, why)) << why;
  }
}

TEST(VoReaderTest, RecordsInOtherSpellingsReadTheSameValues) {
  // The form the tool writes, and the same records with tabs, wider gaps,
  // exponents and signs, which the reading takes on its slower way.
  const std::string written =
      "\r\nsphere { center  10.000  -0.000   2.500 radius  1.000 }"
      "\r\ncone { base   0.000 -10.000   0.000  base_radius  1.000  apex -10.000  -0.000   0.125  "
      "apex_radius  0.500 }";
  // Each zero keeps the sign it has in the written form ("-0.000" becomes "-0" or "-0.0"), because
  // the records are compared byte by byte below and a zero of the other sign would fail.
  const std::string respelled =
      "\nsphere\t{ center 1e1 -0 +2.5 radius 1 }  "
      "\n\tcone {  base 0 -10. 0.0 base_radius 1.0e0 apex -1E1 -0.0 0.125 apex_radius .5\t}";
  const std::string totals = "\r\n\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 1";
  const collected a = read_all(SCENE_HEADER + written + totals),
                  b = read_all(SCENE_HEADER + respelled + totals);
  ASSERT_EQ(a.spheres.size(), 1u);
  ASSERT_EQ(b.spheres.size(), 1u);
  ASSERT_EQ(a.cones.size(), 1u);
  ASSERT_EQ(b.cones.size(), 1u);
  // A byte comparison covers all fields at once and also tells -0.0 from 0.0.
  EXPECT_EQ(std::memcmp(&a.spheres[0], &b.spheres[0], sizeof(sphere_record)), 0);
  EXPECT_EQ(std::memcmp(&a.cones[0], &b.cones[0], sizeof(cone_record)), 0);
  EXPECT_TRUE(std::signbit(a.spheres[0].centre.y));  // "-0.000" is read as strtod reads it
  EXPECT_EQ(a.cones[0].apex.z, 0.125);
}

TEST(VoReaderTest, SphereLinesOfEverySpellingReadAsStrtodReadsTheirWords) {
  // Numbers of every width on either side of the point, signs, exponents and
  // gaps of spaces or tabs, in a seeded stream: the fast reading of the tool's
  // form and the general one must agree with strtod on every line.
  uint64_t seed = 12345;
  // A linear congruential generator: the product wraps modulo 2^64, which is well defined for
  // unsigned numbers. The low bits of such a stream repeat after short periods, so the result is
  // taken from the high 31. The fixed seed gives the same stream on each run; below must be
  // positive.
  auto next = [&](int below) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return int((seed >> 33) % uint64_t(below));
  };
  // Builds a word that is often, but not always, a number. About a quarter get a minus, one in
  // eight lacks the point, and the fraction usually has the three digits of the tool's form. With
  // no digits drawn on either side the word is "." or even empty, which is wanted: those lines
  // must be refused. Up to eighteen digits can come out, more than a double keeps exactly, so
  // rounding is tested too.
  auto number = [&] {
    std::string text = next(4) == 0 ? "-" : next(20) == 0 ? "+" : "";
    for (int i = next(10); i > 0; --i) text += char('0' + next(10));
    if (next(8) != 0) text += '.';
    for (int i = next(4) == 0 ? next(10) : 3; i > 0; --i) text += char('0' + next(10));
    if (next(20) == 0) text += "e" + std::to_string(next(7) - 3);
    return text;
  };
  // Never empty, so two words cannot run together into one.
  auto gap = [&] { return next(10) == 0 ? std::string("\t") : std::string(size_t(1 + next(3)), ' '); };
  for (int i = 0; i < 20000; ++i) {
    // A braced list is evaluated from left to right, so the four words draw from the stream in a
    // fixed order.
    std::vector<std::string> words = {number(), number(), number(), number()};
    const std::string line = "sphere" + gap() + "{" + gap() + "center" + gap() + words[0] + gap() + words[1] +
                             gap() + words[2] + gap() + "radius" + gap() + words[3] + gap() + "}" +
                             (next(5) == 0 ? " " : "");
    std::string why;
    // Becomes false as soon as one of the four words is not wholly a finite number to strtod. An
    // empty word also leaves the line one word short, so the reader has to refuse the record as
    // well.
    bool valid = true;
    std::vector<double> values;
    for (const std::string& word : words) {
      char* end = nullptr;
      values.push_back(std::strtod(word.c_str(), &end));
      valid = valid && !word.empty() && end == word.c_str() + word.size() && std::isfinite(values.back());
    }
    const std::string file =
        SCENE_HEADER + "\r\n" + line + "\r\n\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 0";
    // Both directions are checked: a line that was read must have four valid words, and a line
    // that was refused must have at least one invalid word.
    try {
      const collected read = read_all(file);
      ASSERT_TRUE(valid) << line;
      const sphere_record expected{{values[0], values[1], values[2]}, values[3]};
      // at() throws if the sink got no sphere, where [] would read beyond an empty vector.
      ASSERT_EQ(std::memcmp(&read.spheres.at(0), &expected, sizeof expected), 0) << line;
    } catch (const vo_error& error) {
      ASSERT_FALSE(valid) << line << ": " << error.what();
    }
  }
}

TEST(VoReaderTest, AKeptTextIsTakenOnlyWhereTheWholeTextRepeats) {
  // The reader keeps the texts of recent points and radii: a text that only
  // begins as a kept one did, or differs from it in its middle, must still be
  // read for itself.
  const std::string lines[] = {
      "sphere { center   1.000   2.000   3.000 radius  0.500 }",
      "sphere { center   1.000   2.000   3.500 radius  0.600 }",
      "sphere { center   1.000   2.000   3.0004 radius  0.5001 }",
      "cone { base   1.000   2.000   3.000  base_radius  0.500  apex   1.000   2.000   3.00  apex_radius  "
      "0.50 }",
      "cone { base   1.000   2.000   3.000  base_radius  0.500x apex 1 2 3 apex_radius 1 }",
  };
  std::string file = SCENE_HEADER;
  for (const std::string& line : lines) file += "\r\n" + line;
  try {
    // These totals go onto a temporary string only; file itself still ends after the last record,
    // ready for the different totals of the second half.
    read_all(file + "\r\n\r\n// TOTAL # SPHERES  = 3\r\n// TOTAL # CONES OR POLYGONS = 2");
    ADD_FAILURE() << "\"0.500x\" was read as a number";
  } catch (const vo_error& error) {
    EXPECT_EQ(error.line(), 10u) << error.what();
  }
  file += "\r\n\r\n// TOTAL # SPHERES  = 3\r\n// TOTAL # CONES OR POLYGONS = 1";
  // Takes out the faulty cone with its leading "\r\n", hence the 2 added to the length. The totals
  // appended just above already count one cone instead of two.
  file.erase(file.find("\r\n" + lines[4]), lines[4].size() + 2);
  const collected read = read_all(file);
  ASSERT_EQ(read.spheres.size(), 3u);
  ASSERT_EQ(read.cones.size(), 1u);
  // Here a match on the beginning of the kept point "1.000   2.000   3.000" would have given 3.0
  // instead of 3.5, and on the third sphere 3.0 instead of 3.0004.
  EXPECT_EQ(read.spheres[1].centre.z, 3.5);
  EXPECT_EQ(read.spheres[1].radius, 0.6);
  EXPECT_EQ(read.spheres[2].centre.z, 3.0004);
  EXPECT_EQ(read.spheres[2].radius, 0.5001);
  // "3.00" and "0.50" are the opposite case: they are shorter than the kept texts and end where
  // those still go on.
  EXPECT_EQ(read.cones[0].apex.z, 3.0);
  EXPECT_EQ(read.cones[0].apex_radius, 0.5);
}

TEST(VoReaderTest, AFileOfManyBuffersReadsEveryRecordFromDiskAsFromMemory) {
  // Lines of every length cross the 64 KiB pieces at every place.
  std::string file = SCENE_HEADER;
  const int count = 5000;
  char line[160];
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    // The width of the first number runs from 1 to 13 with i, and the other numbers grow in length
    // too, so line lengths vary and buffer ends fall at different places within a line.
    std::snprintf(line, sizeof line, "\r\nsphere { center %*.3f %9.3f %.3f radius %.3f }", 1 + i % 13,
                  i * 0.5, -i * 0.001, double(i % 977), 0.001 * (i + 1));
    file += line;
    lines.push_back(line);
  }
  file += "\r\n\r\n// TOTAL # SPHERES  = " + std::to_string(count) + "\r\n// TOTAL # CONES OR POLYGONS = 0";
  // Makes sure the input really is longer than four of the reader's buffers; with a smaller file
  // the test would pass without showing much about lines that cross from one to the next.
  ASSERT_GT(file.size(), 4 * line_source::CAPACITY);
  scratch_dir dir;
  write_file(dir.file("many.vo"), file);
  collected from_disk;
  from_disk.summary = read_vo(dir.file("many.vo").c_str(), from_disk);
  const collected from_memory = read_all(file);
  ASSERT_EQ(from_disk.spheres.size(), size_t(count));
  ASSERT_EQ(from_memory.spheres.size(), size_t(count));
  for (int i = 0; i < count; ++i) {
    const sphere_record& s = from_disk.spheres[size_t(i)];
    const std::vector<double> written = numbers_in(lines[size_t(i)]);  // through strtod
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(s.centre.x, written[0]) << lines[size_t(i)];
    EXPECT_EQ(s.centre.y, written[1]) << lines[size_t(i)];
    EXPECT_EQ(s.centre.z, written[2]) << lines[size_t(i)];
    EXPECT_EQ(s.radius, written[3]) << lines[size_t(i)];
    // Reading from memory and reading from disk must agree to the bit, in addition to each number
    // matching strtod above.
    EXPECT_EQ(std::memcmp(&s, &from_memory.spheres[size_t(i)], sizeof s), 0) << i;
  }
}

TEST(VoReaderTest, AnUnreadableInputIsAnInputErrorWithTheSystemsReason) {
  scratch_dir dir;
  collected records;
  struct unreadable_case {
    std::string path;
    const char* reason;
  };
  for (const unreadable_case& c : {unreadable_case{dir.file("missing.vo"), "No such file or directory"},
                                   unreadable_case{dir.path(), DIRECTORY_READ_REASON}}) {
    try {
      read_vo(c.path.c_str(), records);
      ADD_FAILURE() << c.path << " was read";
    } catch (const input_error& error) {
      // The whole text is compared, so the error carries the system's reason alone, without the
      // path or a prefix.
      EXPECT_STREQ(error.what(), c.reason);
    }
  }
}

struct bad_case {
  std::string bytes;
  size_t line;
  // Only a part of the error's text, so the wording around it may change without breaking the
  // case.
  const char* message;
};

TEST(VoReaderTest, MalformedFilesAreReportedWithTheirLine) {
  const std::string totals_1_0 = "\r\n\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 0";
  const std::string totals_1_1 = "\r\n\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 1";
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
      {CTDS_HEADER + COORDINATE + COORDINATE + "\r\n;\r\n; TOTAL # coordinates  = 99", 8,
       "do not count the coordinates"},
      {CTDS_GRIDS_HEADER + GRID_CELL + "\r\n;\r\n; TOTAL # coordinates  = 5", 16,
       "do not count the coordinates"},
      {CTDS_GRIDS_HEADER + GRID_CELL + GRID_CELL.substr(0, GRID_CELL.rfind("\r\n")) +
           "\r\n;\r\n; TOTAL # coordinates  = 8",
       24, "do not count the coordinates"},
      {CTDS_HEADER + COORDINATE + "\r\n;\r\n; TOTAL # coordinates  = 1\r\n;", 8, "text after the totals"},
      {CTDS_HEADER + COORDINATE + "\r\n;\r\n; TOTAL # coordinates  = -1", 7, "without its count"},
      {SCENE_HEADER + sphere + totals_1_0 + std::string("\0\0\0", 3), 9, "without its count"},
      {SCENE_HEADER + sphere + totals_1_0 + "\r\n\r\n", 10, "text after the totals"},
      {SCENE_HEADER + "\r\n" + std::string(70000, ' ') + sphere + totals_1_0, 6, "a line longer than 64 KiB"},
      {SCENE_HEADER + "\r\nsphere { center 1 2 3 radius 0.5}" + totals_1_0, 6, "not a record"},
      {SCENE_HEADER + "\r\nsphere { center 1 2 3. radius 0.5.0 }" + totals_1_0, 6,
       "not a finite number: \"0.5.0\""},
      // Lines in the tool's own form that end before their closing "}", or go on after it.
      {SCENE_HEADER + "\r\nsphere { center   1.000   2.000   3.000 radius  0.500" + totals_1_0, 6,
       "not a record"},
      {SCENE_HEADER + "\r\nsphere { center   1.000   2.000   3.000 radius  0.500 } }" + totals_1_0, 6,
       "not a record"},
      {SCENE_HEADER + sphere +
           "\r\ncone { base   1.000   2.000   3.000  base_radius  1.000  apex   4.000   5.000"
           "   6.000  apex_radius  0.500" +
           totals_1_1,
       7, "not a record"},
      {SCENE_HEADER + sphere +
           "\r\ncone { base   1.000   2.000   3.000  base_radius  1.000  apex   4.000   5.000"
           "   6.000  apex_radius  0.500 2.000 }" +
           totals_1_1,
       7, "not a record"},
      {SCENE_HEADER + sphere +
           "\r\ncone { base   1.000   2.000   3.000  base_radius  1.000  apex   4.000   5.000"
           "   6.000  apex_radius  0.500 } apex" +
           totals_1_1,
       7, "not a record"},
      {SCENE_HEADER + sphere +
           "\r\ncone { base   1.000   2.000   3.000  base_radius  1.000  apex   4.000   5.000"
           "   6.000  apex_radius  0.500x }" +
           totals_1_1,
       7, "not a finite number: \"0.500x\""},
      {CTDS_HEADER + COORDINATE +
           "\r\n     1.000    2.000    3.000   0.500   9.000\r\n;\r\n; TOTAL # coordinates  = 2",
       6, "x, y, z and a radius"},
      {CTDS_HEADER + "\r\n     1.000    2.000    3.000   0.500 0.500" + "\r\n;\r\n; TOTAL # coordinates  = 1",
       5, "x, y, z and a radius"},
  };
  for (const bad_case& c : cases) {
    try {
      // The result is dropped, since reaching the next statement at all is the failure.
      read_all(c.bytes);
      ADD_FAILURE() << "read without an error: " << c.message;
    } catch (const vo_error& error) {
      EXPECT_EQ(error.line(), c.line) << c.message << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// The reader keeps the values of recent points' texts: every point of a file
// whose texts share their first bytes, their last bytes, or a slot of the
// kept texts, read as strtod reads its words.
TEST(VoReaderTest, EveryPointReadsItsOwnTextsValueAmongKeptTextsOfTheSameBeginning) {
  // Eight texts for three places give 8 * 8 * 8 = 512 points. Several differ only in a sign
  // ("0.000" and "-0.000", "12.345" and "-12.345"), so a kept value taken for the wrong text shows
  // up. None is longer than seven characters, so padding to eight columns keeps the lines aligned.
  const char* const values[] = {"0.000", "10.000",  "12.345",  "-0.000",
                                "1.000", "-12.345", "100.000", "0.001"};
  std::string file = SCENE_HEADER;
  std::vector<std::string> lines;
  char line[200];
  for (const char* x : values) {
    for (const char* y : values) {
      for (const char* z : values) {
        std::snprintf(line, sizeof line, "sphere { center %8s %8s %8s radius  0.500 }", x, y, z);
        lines.push_back(line);
        // The base takes the three texts in reverse order and the apex in the sphere's order, so
        // the apex repeats the point just read while the base usually differs. The apex radius
        // reuses y, or 0.250 where y has a minus, so that no radius is written with a sign.
        std::snprintf(line, sizeof line,
                      "cone { base %8s %8s %8s  base_radius  0.500  apex %8s %8s %8s  apex_radius  %s }", z,
                      y, x, x, y, z, y[0] == '-' ? "0.250" : y);
        lines.push_back(line);
      }
    }
  }
  for (const std::string& l : lines) file += "\r\n" + l;
  // The two kinds were pushed in turn, so half of the lines are spheres: 1024 / 2 = 512.
  const size_t count = lines.size() / 2;
  file += "\r\n\r\n// TOTAL # SPHERES  = " + std::to_string(count) +
          "\r\n// TOTAL # CONES OR POLYGONS = " + std::to_string(count);
  const collected read = read_all(file);
  ASSERT_EQ(read.spheres.size(), count);
  ASSERT_EQ(read.cones.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const std::vector<double> s = numbers_in(lines[2 * i]), c = numbers_in(lines[2 * i + 1]);
    const sphere_record& sphere = read.spheres[i];
    const cone_record& cone = read.cones[i];
    // The fields are laid out in the order of the numbers in the text, so index k means the same
    // in both arrays.
    const double got_sphere[] = {sphere.centre.x, sphere.centre.y, sphere.centre.z, sphere.radius};
    const double got_cone[] = {cone.base.x, cone.base.y, cone.base.z, cone.base_radius,
                               cone.apex.x, cone.apex.y, cone.apex.z, cone.apex_radius};
    // Eight bytes are one double; comparing them keeps "-0.000" apart from "0.000".
    for (size_t k = 0; k < 4; ++k) ASSERT_EQ(std::memcmp(&got_sphere[k], &s[k], 8), 0) << lines[2 * i];
    for (size_t k = 0; k < 8; ++k) ASSERT_EQ(std::memcmp(&got_cone[k], &c[k], 8), 0) << lines[2 * i + 1];
  }
}

// The totals lines a file ends with, read before its records: from the last
// lines only, in the dialect of its first byte, each count at most what the
// file's size can hold, whatever its text claims elsewhere.
TEST(VoReaderTest, TotalsAheadAreTheLastLinesInTheFilesDialectAndNoMoreThanItsSizeHolds) {
  const std::string one_sphere = SCENE_HEADER + "\r\nsphere { center 1 2 3 radius 0.5 }\r\n";
  // The largest signed 64-bit number, 2^63 - 1: it still parses as a count, so the limit by file
  // size has to bring it down.
  const std::string huge = "9223372036854775807";
  struct totals_case {
    const char* what;
    std::string bytes;
    bool found;
    // The totals ahead are upper bounds, not exact counts. One line counts cones and polygons
    // together, so a scene file with 4 polygons gives 4 for both kinds. The coordinate file of
    // five records gives 7, leaving room for corners its total may not include.
    long long spheres, cones, polygons;  // -1: at most what the size holds
    bool ctds;
  };
  const totals_case cases[] = {
      {"scene", golden("grids_plates_2x2.vo"), true, 0, 4, 4, false},
      {"ctds, with the corners GRIDS does not count", golden("spirals_ctds_1x4_groups2.vo"), true, 7, 0, 0,
       true},
      {"plain line ends and one after",
       "\n/*\n*/\nsphere { center 1 2 3 radius 2 }\n\n// TOTAL # SPHERES  = 1\n// TOTAL # CONES OR POLYGONS "
       "= 0\n",
       true, 1, 0, 0, false},
      {"a coordinates line in a scene file's header",
       "\r\n/*\r\n; TOTAL # coordinates  = " + huge + "\r\n*/\r\nsphere { center 1 2 3 radius 0.5 }" +
           "\r\n\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 0",
       true, 1, 0, 0, false},
      {"a scene file ending in a coordinates line", one_sphere + "; TOTAL # coordinates  = 5", false, 0, 0, 0,
       false},
      {"the largest count",
       one_sphere + "\r\n// TOTAL # SPHERES  = " + huge + "\r\n// TOTAL # CONES OR POLYGONS = " + huge, true,
       -1, -1, -1, false},
      {"fifty million for one sphere",
       one_sphere + "\r\n// TOTAL # SPHERES  = 50000000\r\n// TOTAL # CONES OR POLYGONS = 0", true, -1, 0, 0,
       false},
      {"the largest coordinate count", CTDS_HEADER + COORDINATE + "\r\n; TOTAL # coordinates  = " + huge,
       true, -1, 0, 0, true},
      {"a count past the largest",
       one_sphere + "\r\n// TOTAL # SPHERES  = 99999999999999999999\r\n// TOTAL # CONES OR POLYGONS = 0",
       false, 0, 0, 0, false},
      {"a negative count", one_sphere + "\r\n// TOTAL # SPHERES  = -1\r\n// TOTAL # CONES OR POLYGONS = 0",
       false, 0, 0, 0, false},
      {"text after the totals",
       one_sphere + "\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 0\r\nsphere", false, 0, 0,
       0, false},
      {"the lines the other way round",
       one_sphere + "\r\n// TOTAL # CONES OR POLYGONS = 0\r\n// TOTAL # SPHERES  = 1", false, 0, 0, 0, false},
      {"neither dialect", "x\r\n// TOTAL # SPHERES  = 1\r\n// TOTAL # CONES OR POLYGONS = 0", false, 0, 0, 0,
       false},
  };
  scratch_dir dir;
  for (const totals_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The shortest sphere, coordinate, cone and polygon the reader takes.
    const long long size = (long long)c.bytes.size();
    // The divisors are lengths in bytes with one-digit numbers, single spaces and a one-byte line
    // end. "sphere { center 1 2 3 radius 1 }" is 32 + 1 = 33, and the coordinate "1 2 3 4" is 7 +
    // 1 = 8. A file of 330 bytes can thus hold at most 10 spheres, whatever its totals say.
    const long long spheres = c.spheres >= 0 ? c.spheres : size / (c.ctds ? 8 : 33);
    // The shortest cone line has 58 characters and its line end.
    const long long cones = c.cones >= 0 ? c.cones : size / 59;
    // A polygon spreads over seven lines: 10 bytes for "polygon {", 9 for "points 4", 4 * 13 for
    // the vertices and 2 for "}", 73 in all.
    const long long polygons = c.polygons >= 0 ? c.polygons : size / 73;
    write_file(dir.file("in.vo"), c.bytes);
    // Binary mode keeps "\r\n" as two bytes, so sizes and positions match those of c.bytes.
    std::FILE* file = std::fopen(dir.file("in.vo").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Read ahead from memory and from a file on disk, which must then be read
    // from where it stood.
    const vo_source sources[] = {vo_source(c.bytes), vo_source(file, true)};
    for (const vo_source& source : sources) {
      vo_summary totals{};
      ASSERT_EQ(source.totals_ahead(totals), c.found);
      // Where no totals are found, the contents of the summary are not checked, so callers should
      // go by the returned flag.
      if (!c.found) continue;
      EXPECT_EQ(totals.ctds, c.ctds);
      EXPECT_EQ(totals.spheres, spheres);
      EXPECT_EQ(totals.cones, cones);
      EXPECT_EQ(totals.polygons, polygons);
    }
    // Looking at the end of the file must put the position back, or the records would later be
    // read from the wrong place. This is checked for the refused cases as well.
    EXPECT_EQ(std::ftell(file), 0);
    vo_summary none{};
    // The flag says whether the stream can seek. Without it the answer is false even when proper
    // totals stand at the end, because they cannot be reached before the records.
    EXPECT_FALSE(vo_source(file, false).totals_ahead(none)) << "a stream that cannot seek";
    std::fclose(file);
  }
}

// A file read a second time must hold what it held the first time: a file
// rewritten in between, even with the same counts, is an input_changed, and an
// unchanged one reads the same records again.
TEST(VoReaderTest, AFileReadAgainThatWasRewrittenInBetweenHasChanged) {
  const std::string totals = "\r\n\r\n// TOTAL # SPHERES  = 2\r\n// TOTAL # CONES OR POLYGONS = 0";
  const std::string first = "\r\nsphere { center  99.000   0.000   0.000 radius  1.000 }";
  const std::string second = "\r\nsphere { center   1.000   0.000   0.000 radius  1.000 }";
  const std::string before = SCENE_HEADER + first + second + totals;
  struct rewrite_case {
    const char* what;
    // An empty string means the file is left alone, so a rewrite to an empty file cannot be
    // expressed here.
    std::string after;  // empty: not rewritten
  };
  std::string moved = before, longer = before, cut = before;
  // Same size and same counts, so only a look at the content can tell this file from the first.
  moved.replace(moved.find("99.000"), 6, "98.000");
  // Turns the first sphere's last coordinate "0.000" into "0.0000": the values stay equal, yet the
  // file counts as changed, because its bytes are what matters.
  longer.replace(longer.find(" radius"), 0, "0");
  // Half a file would also be malformed, but on the second read it has to be reported as changed.
  cut.resize(cut.size() / 2);
  const rewrite_case cases[] = {
      {"unchanged", ""},  {"one number, the same counts and size", moved}, {"a longer file", longer},
      {"cut short", cut}, {"the same bytes written again", before},
  };
  scratch_dir dir;
  for (const rewrite_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the first content in each round, since the round before may have left another one.
    write_file(dir.file("in.vo"), before);
    std::FILE* file = std::fopen(dir.file("in.vo").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const vo_source source(file, true);
    // Called before the first read, as that is when anything a second read is to be held against
    // must be noted.
    source.may_read_again();
    collected once, again;
    source.read(once);
    // Rewrites the file by its path while the stream opened earlier stays open; the second read
    // goes through that same stream and must meet the new content.
    if (!c.after.empty()) write_file(dir.file("in.vo"), c.after);
    // Writing the same bytes again is no change, so the mere fact of a write must not raise the
    // error.
    if (c.after.empty() || c.after == before) {
      EXPECT_EQ(source.read(again).spheres, 2);
      EXPECT_EQ(std::memcmp(&again.spheres[0], &once.spheres[0], sizeof once.spheres[0]), 0);
    } else {
      try {
        source.read(again);
        ADD_FAILURE() << "read again as if unchanged";
      } catch (const input_changed& error) {
        EXPECT_STREQ(error.what(), "changed while it was read");
      }
    }
    std::fclose(file);
  }
}

}  // namespace
