// What orbiform-export reads: the records of a "sphere.vo" of either dialect.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

struct vec3 {
  double x, y, z;
};

struct sphere_record {
  vec3 centre;
  double radius;
};

struct cone_record {
  vec3 base;
  double base_radius;
  vec3 apex;
  double apex_radius;
};

struct polygon_record {
  vec3 vertex[4];
};

struct vo_file {
  bool ctds = false;  // a CTDS coordinate list: every coordinate is a sphere
  std::vector<sphere_record> spheres;
  std::vector<cone_record> cones;
  std::vector<polygon_record> polygons;
};

// A file that is not a whole "sphere.vo": the line where reading stopped, from 1.
class vo_error : public std::runtime_error {
 public:
  vo_error(size_t line, const std::string& what) : std::runtime_error(what), line_(line) {}
  size_t line() const { return line_; }

 private:
  size_t line_;
};

// Reads a whole file's bytes. The dialect is told by the first byte: ';' for CTDS,
// a line end for the scene dialect. Reading is strict: every record must be
// complete and well formed, numbers finite, the header closed and the totals
// present (a file without them was cut short); in the scene dialect the totals
// must count the records. Line ends may be CR LF or LF.
vo_file read_vo(const std::string& bytes);
