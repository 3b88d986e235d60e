// Small vector arithmetic, and which records make a solid worth exporting: a
// renderer refuses a cone whose ends meet, and a sphere or cone of no radius, or a
// plate of fewer than three distinct corners, has nothing to show.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "export/vo_file.h"

inline vec3 operator+(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vec3 operator-(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vec3 operator*(vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline vec3 cross(vec3 a, vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(vec3 a) { return std::sqrt(dot(a, a)); }
inline bool same_point(vec3 a, vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline bool is_solid(const sphere_record& s) { return s.radius > 0; }

inline bool is_solid(const cone_record& c) {
  return !same_point(c.base, c.apex) && c.base_radius >= 0 && c.apex_radius >= 0 &&
         (c.base_radius > 0 || c.apex_radius > 0);
}

// The corners of a plate in their order, with corners that repeat the one before
// them (the cells at the poles) left out; fewer than three means no plate.
inline std::vector<vec3> plate_corners(const polygon_record& p) {
  std::vector<vec3> corners;
  for (const vec3& v : p.vertex) {
    if (corners.empty() || !same_point(corners.back(), v)) corners.push_back(v);
  }
  if (corners.size() > 1 && same_point(corners.front(), corners.back())) corners.pop_back();
  return corners;
}

// The one walk over what is exported: calls sphere(record), cone(record) and
// plate(corners) for every record that makes a solid, kind by kind, and returns
// how many records were left out.
template <typename Sphere, typename Cone, typename Plate>
size_t for_each_solid(const vo_file& file, Sphere sphere, Cone cone, Plate plate) {
  size_t left_out = 0;
  for (const sphere_record& s : file.spheres) {
    if (is_solid(s)) {
      sphere(s);
    } else {
      ++left_out;
    }
  }
  for (const cone_record& c : file.cones) {
    if (is_solid(c)) {
      cone(c);
    } else {
      ++left_out;
    }
  }
  for (const polygon_record& p : file.polygons) {
    const std::vector<vec3> corners = plate_corners(p);
    if (corners.size() >= 3) {
      plate(corners);
    } else {
      ++left_out;
    }
  }
  return left_out;
}
