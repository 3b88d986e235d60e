// The one tessellation of the solids that every mesh format lays out: the unit
// sphere and the unit circle of the cones computed once per resolution, then
// placed, scaled and oriented for each record.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/read/vo_records.h"

// Which vertices of a shape stand at one position or share one normal, for a
// format that lists positions and normals apart (OBJ's "f v//vn") and so keeps
// a cone's caps joined to its side: each vertex's number among the distinct
// positions and among the distinct normals, numbered in the order of the first
// vertex of each. Vertices of one number hold the same floats bit for bit.
struct vertex_sharing {
  std::vector<uint32_t> position_of, normal_of;
  uint32_t positions = 0, normals = 0;
};

// One placed solid: positions and normals (three floats per vertex, in the tool's
// axes, z the polar axis) and three indices per triangle into them. Triangles
// wind counter-clockwise seen from outside. Spheres and cones are closed: once
// vertices of equal position are taken as one, every edge is walked once in
// each direction. Vertices are shared within the solid; a cone's caps have their
// own flat-shaded vertices at the positions of its rim.
struct solid_mesh {
  std::vector<float> positions;
  std::vector<float> normals;
  const uint32_t* indices = nullptr;  // the shape's pattern, shared by every solid of that shape
  size_t index_count = 0;
  const vertex_sharing* sharing = nullptr;  // the shape's, likewise
  size_t vertex_count() const { return positions.size() / 3; }
  size_t triangle_count() const { return index_count / 3; }
};

struct mesh_size {
  uint64_t vertices, triangles;
};

// A cone's end is a rim of segments vertices, or one tip vertex where its radius is 0.
struct cone_pattern {
  std::vector<uint32_t> indices;
  uint32_t vertices;
  vertex_sharing sharing;
};

// The most segments round a solid: --resolution's limit.
constexpr size_t MOST_SEGMENTS = 256;

struct unit_solids {
  int segments;                // around each sphere and cone
  int bands;                   // from pole to pole of a sphere: segments / 2, at least 2
  std::vector<double> sphere;  // x, y, z of the unit sphere's vertices, poles first and last
  std::vector<uint32_t> sphere_indices;
  vertex_sharing sphere_sharing;     // every vertex its own position and normal
  std::vector<double> cosine, sine;  // of the segments' angles around a cone
  cone_pattern frustum, tip_at_apex, tip_at_base;
  double sphere_edge, circle_edge;  // the shortest edge of the unit sphere and of the unit circle
};

// segments: from 3 to MOST_SEGMENTS.
unit_solids make_unit_solids(int segments);

mesh_size sphere_size(const unit_solids& unit);
mesh_size cone_size(const unit_solids& unit, const cone_record& cone);
mesh_size plate_size(size_t corners);
// The distinct positions of cones of so many vertices and triangles: each way
// a cone is stitched repeats one vertex of its side's rims in its caps per two
// of its triangles.
inline uint64_t cone_positions(uint64_t vertices, uint64_t triangles) { return vertices - triangles / 2; }

// A coordinate or a normal's component as a mesh's float: +0 for either zero,
// so that vertices matched by their bits meet, and for what falls below the
// normal floats, which a solid that fits its floats holds only as the rounding
// left of a sine or cosine.
inline float mesh_float(double v) {
  const float f = float(v);
  return std::fabs(f) < FLT_MIN ? 0.0f : f;
}

// Whether the solid, placed at scale, keeps its shape in 32-bit floats: its
// shortest edge at least 2^-22 of its largest coordinate (two float steps there,
// so that no two of its vertices fall together) and well above the smallest
// normal float. One that does not is too small for a mesh format: a point, or
// triangles of no area. A solid too large for floats fits here, to be refused
// where it is placed.
bool fits_floats(const unit_solids& unit, const sphere_record& sphere, double scale);
// A cone, as cone_in_floats makes it, fits while it keeps an end of some width.
bool fits_floats(const unit_solids& unit, const cone_record& cone, double scale);
// The cone with an end whose rim would fall together in floats made a tip
// (radius 0): it keeps its shape but for that end.
cone_record cone_in_floats(const unit_solids& unit, const cone_record& cone, double scale);
bool fits_floats(const vec3* corners, size_t count, double scale);

// Each replaces mesh's arrays with the solid's, every position multiplied by scale.
void place_sphere(const unit_solids& unit, const sphere_record& sphere, double scale, solid_mesh& mesh);
void place_cone(const unit_solids& unit, const cone_record& cone, double scale, solid_mesh& mesh);
// A plate of 3 or 4 corners as 1 or 2 triangles with one flat normal.
void place_plate(const vec3* corners, size_t count, double scale, solid_mesh& mesh);
