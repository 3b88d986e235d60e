// A strict reader of both dialects of "sphere.vo", one line at a time, each line
// split into words in place.
#include "export/vo_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "export/decimal_text.h"
#include "export/line_source.h"

namespace {

const char CUT_SHORT[] = "the file ends without its totals: the run that wrote it was cut short";

// The words of a line, as the C locale's isspace separates them. A line of more
// words than any record has is marked by count alone.
struct line_words {
  // Must be at least the length of the longest pattern given to match(), the cone's 15 words,
  // since match() reads word[] up to the pattern's length.
  static constexpr size_t MOST = 16;
  std::string_view word[MOST];
  size_t count = 0;

  // The words are views into the line's own bytes, so they must be used before those bytes are
  // replaced.
  explicit line_words(std::string_view line) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
      while (p != end && is_space(*p)) ++p;
      if (p == end) return;
      const char* const start = p;
      while (p != end && !is_space(*p)) ++p;
      if (count < MOST) word[count] = std::string_view(start, size_t(p - start));
      ++count;
    }
  }

  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  // Whether the words are the pattern, where "#" stands for any word (a number).
  bool match(std::initializer_list<std::string_view> pattern) const {
    // Equal counts are settled first, so the loop reads only words that were found, and a line
    // with extra words is refused.
    if (count != pattern.size()) return false;
    size_t i = 0;
    for (std::string_view expected : pattern) {
      if (expected != "#" && word[i] != expected) return false;
      ++i;
    }
    return true;
  }
};

// A line quoted in a message, cut to a readable length.
std::string quoted(std::string_view line) {
  const size_t most = 80;
  return "\"" + std::string(line.substr(0, most)) + (line.size() > most ? "...\"" : "\"");
}

// The caller must have checked the word count, as i is not tested here.
double number_at(const line_words& words, size_t i, size_t line) {
  double value;
  if (!parse_decimal(words.word[i], value))
    throw vo_error(line, "not a finite number: " + quoted(words.word[i]));
  return value;
}

vec3 point_at(const line_words& words, size_t i, size_t line) {
  // A braced list is evaluated from left to right, so of several bad numbers the leftmost is the
  // one reported.
  return {number_at(words, i, line), number_at(words, i + 1, line), number_at(words, i + 2, line)};
}

// The count of a totals line beginning with label, or -1 for another line.
long long total_after(std::string_view line, std::string_view label, size_t number) {
  if (line.substr(0, label.size()) != label) return -1;
  // strtoll needs a terminating zero, which a view does not promise, hence the copy.
  const std::string digits(line.substr(label.size()));
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(digits.c_str(), &end, 10);
  // "12x" fails because end stops at the x, an overflow because errno is set, which is why it is
  // cleared beforehand. A negative count throws too, so a returned -1 can only mean that the label
  // was not there.
  if (digits.empty() || end != digits.c_str() + digits.size() || errno != 0 || value < 0) {
    throw vo_error(number, "a totals line without its count");
  }
  return value;
}

void expect_end(line_source& lines) {
  std::string_view rest;
  if (lines.next(rest)) throw vo_error(lines.number(), "text after the totals");
}

vo_summary read_scene(line_source& lines, record_sink& sink) {
  vo_summary summary{false, 0, 0, 0};
  std::string_view line;
  // The result needs no test: read_lines() has already refused empty input and seen a line end as
  // the first byte.
  lines.next(line);
  if (!line.empty()) throw vo_error(1, "a scene file begins with an empty line");
  if (!lines.next(line) || line.substr(0, 2) != "/*") throw vo_error(lines.number(), "no header comment");
  // The opening line is searched as well, so a header may open and close on one line. Text after
  // the closing mark on that line is ignored.
  while (line.find("*/") == std::string_view::npos) {
    if (!lines.next(line)) throw vo_error(lines.number(), "the header comment is not closed");
  }
  while (lines.next(line)) {
    // Kept now because a polygon reads further lines, while some of its errors must name the line
    // where the record began.
    const size_t number = lines.number();
    const line_words words(line);
    if (words.count == 0) continue;
    if (words.match({"sphere", "{", "center", "#", "#", "#", "radius", "#", "}"})) {
      sink.sphere({point_at(words, 3, number), number_at(words, 7, number)});
      ++summary.spheres;
    } else if (words.match({"cone", "{", "base", "#", "#", "#", "base_radius", "#", "apex", "#", "#", "#",
                            "apex_radius", "#", "}"})) {
      sink.cone({point_at(words, 3, number), number_at(words, 7, number), point_at(words, 9, number),
                 number_at(words, 13, number)});
      ++summary.cones;
    } else if (words.match({"polygon", "{"})) {
      polygon_record polygon;
      // Takes the polygon's next line and returns its words if they fit the pattern. Blank lines
      // are skipped between records but refused here, since a line of no words matches no pattern.
      auto part_of_polygon = [&](std::initializer_list<std::string_view> pattern, const char* missing) {
        std::string_view part;
        if (!lines.next(part)) throw vo_error(number, "a polygon record cut short by the end of the file");
        const line_words part_words(part);
        if (!part_words.match(pattern)) throw vo_error(lines.number(), missing);
        return part_words;
      };
      part_of_polygon({"points", "4"}, "a polygon record without its \"points 4\" line");
      for (vec3& vertex : polygon.vertex) {
        vertex = point_at(
            part_of_polygon({"vertex", "#", "#", "#"}, "a polygon record with fewer than four vertices"), 1,
            lines.number());
      }
      part_of_polygon({"}"}, "a polygon record that is not closed");
      // The sink gets the polygon only after its closing brace has been read, so it never sees a
      // partial one.
      sink.polygon(polygon);
      ++summary.polygons;
    } else if (const long long spheres = total_after(line, "// TOTAL # SPHERES  = ", number); spheres >= 0) {
      std::string_view second;
      if (!lines.next(second)) throw vo_error(lines.number() + 1, "the totals end after the spheres line");
      const long long others = total_after(second, "// TOTAL # CONES OR POLYGONS = ", lines.number());
      if (others < 0) throw vo_error(lines.number(), "no cones-or-polygons totals line");
      // The file gives one count for cones and polygons together: 2 cones and 3 polygons need a 5.
      if (spheres != summary.spheres || others != summary.cones + summary.polygons) {
        throw vo_error(number, "the totals do not count the records");
      }
      expect_end(lines);
      return summary;
    } else {
      throw vo_error(number, "not a record: " + quoted(line));
    }
  }
  throw vo_error(lines.number(), CUT_SHORT);
}

// Whether a coordinate list's total counts its coordinates. GRIDS closes each
// cell's outline with its first corner again, uncounted: five coordinates and a
// count of four, or, for corners of no radius, the closing corner alone, counted
// not at all. The other shapes count every coordinate.
bool counts_coordinates(long long total, long long coordinates, bool grids, bool any_radius) {
  // For GRIDS, 15 coordinates are three closed outlines and need a total of 12. With 12
  // coordinates the remainder is 2, so only a total of 0 passes, and only if no radius was above
  // zero.
  if (!grids) return total == coordinates;
  return (coordinates % 5 == 0 && total == coordinates / 5 * 4) || (total == 0 && !any_radius);
}

vo_summary read_ctds(line_source& lines, record_sink& sink) {
  vo_summary summary{true, 0, 0, 0};
  bool grids = false, any_radius = false;
  std::string_view line;
  while (lines.next(line)) {
    const size_t number = lines.number();
    const line_words words(line);
    if (words.count == 0) continue;
    // line[0] exists because the line has at least one word. The semicolon must be the very first
    // character; after a blank, the line is taken for a coordinate.
    if (line[0] == ';') {
      if (const long long total = total_after(line, "; TOTAL # coordinates  = ", number); total >= 0) {
        if (!counts_coordinates(total, summary.spheres, grids, any_radius)) {
          throw vo_error(number, "the totals do not count the coordinates");
        }
        expect_end(lines);
        return summary;
      }
      // The shape counts only when named before the first coordinate; a later line of the same
      // words is passed over as a comment.
      if (summary.spheres == 0 && words.match({";", "SPHERE", "TYPE", "=", "GRIDS"})) grids = true;
      continue;
    }
    if (words.count != 4) throw vo_error(number, "a coordinate line holds x, y, z and a radius");
    const sphere_record coordinate{point_at(words, 0, number), number_at(words, 3, number)};
    any_radius = any_radius || coordinate.radius > 0;
    sink.sphere(coordinate);
    ++summary.spheres;
  }
  throw vo_error(lines.number(), CUT_SHORT);
}

vo_summary read_lines(line_source& lines, record_sink& sink) {
  if (lines.empty()) throw vo_error(1, "an empty file");
  // The test for empty input comes first, so first() is asked only when there is a byte to look
  // at.
  if (lines.first() == ';') return read_ctds(lines, sink);
  if (lines.first() == '\r' || lines.first() == '\n') return read_scene(lines, sink);
  throw vo_error(1, "neither dialect: a file begins with ';' or with a line end");
}

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

vo_summary read_vo(const char* path, record_sink& sink) {
  // The C standard does not require fopen to set errno. Clearing it keeps a stale error out of the
  // message, and ENOENT stands in when no reason was given.
  errno = 0;
  // Declared before lines, so the file is closed after lines is gone, also when the sink or the
  // reader throws.
  const std::unique_ptr<std::FILE, file_closer> file(std::fopen(path, "rb"));
  if (!file) throw input_error(std::strerror(errno != 0 ? errno : ENOENT));
  line_source lines(file.get(), {});
  return read_lines(lines, sink);
}

vo_summary read_vo_bytes(std::string_view bytes, record_sink& sink) {
  line_source lines(nullptr, bytes);
  return read_lines(lines, sink);
}
