// Records whose numbers come again, which the writer copies from the text it
// keeps rather than formatting them again (output/kept_fields.h): every field is
// still written whole, whatever came before it.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

// Matches line whole against pattern, in which each '#' stands for one field as the
// writer prints a number: blanks, an optional minus, digits, a point and three
// decimals. Appends the fields, blanks included, to fields.
bool match_fields(const std::string& line, const char* pattern, std::vector<std::string>* fields) {
  size_t at = 0;
  const auto digits = [&](size_t least, size_t most) {
    size_t n = 0;
    while (n < most && at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at, ++n;
    return n >= least;
  };
  for (const char* p = pattern; *p; ++p) {
    if (*p != '#') {
      if (at == line.size() || line[at] != *p) return false;
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < line.size() && line[at] == ' ') ++at;
    if (at < line.size() && line[at] == '-') ++at;
    if (!digits(1, std::string::npos)) return false;
    if (at == line.size() || line[at] != '.') return false;
    ++at;
    if (!digits(3, 3)) return false;
    fields->push_back(line.substr(start, at - start));
  }
  return at == line.size();
}

// The fields of a sphere, cone or CTDS record, each in full ("% 7.3f" for a
// coordinate, "% 5.3f" for a radius); a line of another shape yields none.
std::vector<std::string> record_fields(const std::string& line) {
  const char* const shapes[] = {
      "sphere { center # # # radius # }",
      "cone { base # # #  base_radius #  apex # # #  apex_radius # }",
      "   #  #  #  # ",
  };
  std::vector<std::string> fields;
  bool matched = false;
  for (const char* shape : shapes) {
    fields.clear();
    if ((matched = match_fields(line, shape, &fields))) break;
  }
  if (!matched) return {};
  for (size_t i = 0; i < fields.size(); ++i) {
    const bool radius = i % 4 == 3;
    if (fields[i].size() < (radius ? 6u : 7u)) return {};  // a sign or blank, then at least 1.000
  }
  return fields;
}

struct repeat_case {
  const char* what;
  const char* input;
  std::vector<std::string> options;
  std::vector<double> radii;  // every radius field of the body in order
};

TEST(KeptFieldsTest, RepeatedValuesAreWrittenInFull) {
  const repeat_case cases[] = {
      // 1 turn of 2 spheres with radii 5, 1 and 0: the radius steps are -4 and 1, so
      // the spheres have 1, then exactly 0, then -1, and one cone joins the last two.
      {"a radius of 0 after one other", "pf1\n2\n5\n1\n0\n10\n0 0 0\nS", {}, {1, 0, -1, -1, 0}},
      {"a radius of 0 after one other, CTDS", "pf1\n2\n5\n1\n0\n10\n0 0 0\n0\n", {"-CT"}, {1, 0, -1}},
      {"a radius of 0 first", "s2\n1\n0\n10\n0 0 0\nB", {}, {0, 0, 0, 0, 0, 0}},
      // A CTDS cell closes its outline with a corner of the intersection radius, here 0.
      {"a radius of 0 first, GRIDS CTDS", "g1\n1\n0\n10\n0 0 0\n", {"-CT"}, {0}},
      // All points at the centre: every coordinate is 0, from the first record on.
      {"points of 0", "pf1\n2\n5\n1\n0\n0\n0 0 0\nS", {}, {1, 0, -1, -1, 0}},
      // -0 prints with its sign, apart from 0.
      {"a radius of -0", "s2\n1\n-0\n10\n0 0 0\nS", {}, std::vector<double>(10, -0.0)},
  };
  for (const repeat_case& c : cases) {
    const tool_result result = run_tool(c.input, c.options);
    ASSERT_EQ(result.status, 0) << c.what;
    std::vector<double> radii;
    std::vector<std::string> radius_texts;
    for (const std::string& line : body_lines(result.file)) {
      const std::vector<std::string> fields = record_fields(line);
      ASSERT_FALSE(fields.empty()) << c.what << ": " << line;
      for (size_t i = 3; i < fields.size(); i += 4) {
        radii.push_back(std::stod(fields[i]));
        radius_texts.push_back(fields[i]);
      }
    }
    EXPECT_EQ(radii, c.radii) << c.what;
    for (size_t i = 0; i < radius_texts.size() && i < c.radii.size(); ++i) {
      EXPECT_EQ(radius_texts[i].find('-') != std::string::npos, std::signbit(c.radii[i])) << c.what;
    }
  }
}

}  // namespace
