// Small vector arithmetic, and which records make a solid worth exporting: a
// renderer refuses a cone whose ends meet, and a sphere or cone of no radius, or a
// plate of fewer than three distinct corners, has nothing to show.
#pragma once

#include <cmath>
#include <cstddef>

#include "export/read/vo_reader.h"
#include "export/read/vo_records.h"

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

// The corners of a plate in their order, at most four, held in place so that a
// stream of plates allocates nothing.
struct plate_outline {
  vec3 corner[4];
  size_t count = 0;
  const vec3* begin() const { return corner; }
  const vec3* end() const { return corner + count; }
  const vec3& operator[](size_t i) const { return corner[i]; }
  size_t size() const { return count; }
};

// The corners of a plate in their order, with corners that repeat the one before
// them (the cells at the poles) left out; fewer than three means no plate.
inline plate_outline plate_corners(const polygon_record& p) {
  plate_outline outline;
  for (const vec3& v : p.vertex) {
    if (outline.count == 0 || !same_point(outline.corner[outline.count - 1], v))
      outline.corner[outline.count++] = v;
  }
  if (outline.count > 1 && same_point(outline.corner[0], outline.corner[outline.count - 1])) --outline.count;
  return outline;
}

// Receives the solids that a file's records make, in file order.
struct solid_sink {
  virtual ~solid_sink() = default;
  virtual void sphere(const sphere_record&) = 0;
  virtual void cone(const cone_record&) = 0;
  virtual void plate(const plate_outline& corners) = 0;  // three or four corners
};

// The one place that decides which records are exported: passes on every record
// that makes a solid and counts the others.
class solid_filter : public record_sink {
 public:
  explicit solid_filter(solid_sink& solids) : solids_(solids) {}

  void sphere(const sphere_record& s) override {
    if (is_solid(s)) {
      solids_.sphere(s);
    } else {
      ++left_out_;
    }
  }
  void cone(const cone_record& c) override {
    if (is_solid(c)) {
      solids_.cone(c);
    } else {
      ++left_out_;
    }
  }
  void polygon(const polygon_record& p) override {
    const plate_outline corners = plate_corners(p);
    if (corners.size() >= 3) {
      solids_.plate(corners);
    } else {
      ++left_out_;
    }
  }

  long long left_out() const { return left_out_; }

 private:
  solid_sink& solids_;
  long long left_out_ = 0;
};
