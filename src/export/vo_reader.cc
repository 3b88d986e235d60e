// A strict reader of both dialects of "sphere.vo", line by line.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "export/vo_file.h"

namespace {

const char CUT_SHORT[] = "the file ends without its totals: the run that wrote it was cut short";

class line_source {
 public:
  explicit line_source(const std::string& bytes) : bytes_(bytes) {}

  // The next line without its line end; false at the end of the file.
  bool next(std::string& line) {
    if (at_ > bytes_.size() || (at_ == bytes_.size() && ended_with_line_end_)) return false;
    size_t end = bytes_.find('\n', at_);
    ended_with_line_end_ = end != std::string::npos;
    if (!ended_with_line_end_) end = bytes_.size();
    line = bytes_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at_ = end + 1;
    ++number_;
    return true;
  }

  size_t number() const { return number_; }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
  size_t number_ = 0;
  bool ended_with_line_end_ = false;
};

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

double number_at(const std::vector<std::string>& words, size_t i, size_t line) {
  const std::string& word = words.at(i);
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) {
    throw vo_error(line, "not a finite number: \"" + word + "\"");
  }
  return value;
}

vec3 point_at(const std::vector<std::string>& words, size_t i, size_t line) {
  return {number_at(words, i, line), number_at(words, i + 1, line), number_at(words, i + 2, line)};
}

// Whether words are the pattern, where "#" stands for a number.
bool matches(const std::vector<std::string>& words, const std::vector<const char*>& pattern) {
  if (words.size() != pattern.size()) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (std::string(pattern[i]) != "#" && words[i] != pattern[i]) return false;
  }
  return true;
}

long long total_after(const std::string& line, const std::string& label, size_t number) {
  if (line.compare(0, label.size(), label) != 0) return -1;
  const std::string digits = line.substr(label.size());
  char* end = nullptr;
  const long long value = std::strtoll(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0') throw vo_error(number, "a totals line without its count");
  return value;
}

void read_scene(line_source& lines, vo_file& file) {
  std::string line;
  lines.next(line);
  if (!line.empty()) throw vo_error(1, "a scene file begins with an empty line");
  if (!lines.next(line) || line.compare(0, 2, "/*") != 0) throw vo_error(lines.number(), "no header comment");
  while (line.find("*/") == std::string::npos) {
    if (!lines.next(line)) throw vo_error(lines.number(), "the header comment is not closed");
  }
  const std::vector<const char*> sphere = {"sphere", "{", "center", "#", "#", "#", "radius", "#", "}"};
  const std::vector<const char*> cone = {
      "cone", "{", "base", "#", "#", "#", "base_radius", "#", "apex", "#", "#", "#", "apex_radius", "#", "}"};
  while (lines.next(line)) {
    const size_t number = lines.number();
    const std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    if (matches(words, sphere)) {
      file.spheres.push_back({point_at(words, 3, number), number_at(words, 7, number)});
    } else if (matches(words, cone)) {
      file.cones.push_back({point_at(words, 3, number), number_at(words, 7, number),
                            point_at(words, 9, number), number_at(words, 13, number)});
    } else if (matches(words, {"polygon", "{"})) {
      polygon_record polygon;
      auto part_of_polygon = [&](const std::vector<const char*>& pattern, const char* missing) {
        std::string part;
        if (!lines.next(part)) throw vo_error(number, "a polygon record cut short by the end of the file");
        std::vector<std::string> part_words = words_of(part);
        if (!matches(part_words, pattern)) throw vo_error(lines.number(), missing);
        return part_words;
      };
      part_of_polygon({"points", "4"}, "a polygon record without its \"points 4\" line");
      for (vec3& vertex : polygon.vertex) {
        vertex = point_at(
            part_of_polygon({"vertex", "#", "#", "#"}, "a polygon record with fewer than four vertices"), 1,
            lines.number());
      }
      part_of_polygon({"}"}, "a polygon record that is not closed");
      file.polygons.push_back(polygon);
    } else if (const long long spheres = total_after(line, "// TOTAL # SPHERES  = ", number); spheres >= 0) {
      std::string second;
      if (!lines.next(second)) throw vo_error(lines.number() + 1, "the totals end after the spheres line");
      const long long others = total_after(second, "// TOTAL # CONES OR POLYGONS = ", lines.number());
      if (others < 0) throw vo_error(lines.number(), "no cones-or-polygons totals line");
      if (spheres != (long long)file.spheres.size() ||
          others != (long long)(file.cones.size() + file.polygons.size())) {
        throw vo_error(number, "the totals do not count the records");
      }
      if (lines.next(second)) throw vo_error(lines.number(), "text after the totals");
      return;
    } else {
      throw vo_error(number, "not a record: \"" + line + "\"");
    }
  }
  throw vo_error(lines.number(), CUT_SHORT);
}

void read_ctds(line_source& lines, vo_file& file) {
  std::string line;
  while (lines.next(line)) {
    const size_t number = lines.number();
    const std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    if (line[0] == ';') {
      if (total_after(line, "; TOTAL # coordinates  = ", number) >= 0) {
        if (lines.next(line)) throw vo_error(lines.number(), "text after the totals");
        return;
      }
      continue;
    }
    if (words.size() != 4) throw vo_error(number, "a coordinate line holds x, y, z and a radius");
    file.spheres.push_back({point_at(words, 0, number), number_at(words, 3, number)});
  }
  throw vo_error(lines.number(), CUT_SHORT);
}

}  // namespace

vo_file read_vo(const std::string& bytes) {
  vo_file file;
  line_source lines(bytes);
  if (bytes.empty()) throw vo_error(1, "an empty file");
  if (bytes[0] == ';') {
    file.ctds = true;
    read_ctds(lines, file);
  } else if (bytes[0] == '\r' || bytes[0] == '\n') {
    read_scene(lines, file);
  } else {
    throw vo_error(1, "neither dialect: a file begins with ';' or with a line end");
  }
  return file;
}
