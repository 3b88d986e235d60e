// Tessellation of spheres, cones and plates. The unit shapes are made once; a
// solid is then a pass over them that scales, turns and moves each vertex.
#include "export/mesh/tessellation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "export/mesh/geometry.h"
#include "numbers/sine_cosine.h"

namespace {

void triangle(std::vector<uint32_t>& to, uint32_t a, uint32_t b, uint32_t c) {
  to.push_back(a);
  to.push_back(b);
  to.push_back(c);
}

vec3 normalized(vec3 v) { return v * (1 / length(v)); }

// Numbers the distinct values of by_vertex (the values' own numbers, given in the
// order of their first vertex) and counts them.
uint32_t distinct(const std::vector<uint32_t>& by_vertex) {
  uint32_t count = 0;
  for (uint32_t number : by_vertex) {
    if (number > count) throw std::logic_error("a shared vertex numbered out of order");
    count += number == count;
  }
  return count;
}

void share(vertex_sharing& sharing, std::vector<uint32_t> position_of, std::vector<uint32_t> normal_of) {
  sharing.positions = distinct(position_of);
  sharing.normals = distinct(normal_of);
  sharing.position_of = std::move(position_of);
  sharing.normal_of = std::move(normal_of);
}

// A cap's rim stands where its side's rim does, and both rims of a side have the
// same normal at each angle; each cap has one normal.
void share_cone_vertices(uint32_t n, unit_solids& unit) {
  std::vector<uint32_t> position, normal;
  const auto add = [&](uint32_t p, uint32_t q) {
    position.push_back(p);
    normal.push_back(q);
  };
  // Side rims 0.. and n.., base cap rim 2n.. and centre 3n, apex cap rim 3n+1.. and centre 4n+1.
  for (uint32_t j = 0; j < n; ++j) add(j, j);
  for (uint32_t j = 0; j < n; ++j) add(n + j, j);
  for (uint32_t j = 0; j < n; ++j) add(j, n);
  add(2 * n, n);
  for (uint32_t j = 0; j < n; ++j) add(n + j, n + 1);
  add(2 * n + 1, n + 1);
  share(unit.frustum.sharing, std::move(position), std::move(normal));
  // Base rim 0.., the tip n (the axis its normal), base cap rim n+1.. and centre 2n+1.
  position.clear(), normal.clear();
  for (uint32_t j = 0; j <= n; ++j) add(j, j);
  for (uint32_t j = 0; j < n; ++j) add(j, n + 1);
  add(n + 1, n + 1);
  share(unit.tip_at_apex.sharing, std::move(position), std::move(normal));
  // The tip 0, apex rim 1.., apex cap rim n+1.. and centre 2n+1.
  position.clear(), normal.clear();
  for (uint32_t j = 0; j <= n; ++j) add(j, j);
  for (uint32_t j = 0; j < n; ++j) add(1 + j, n + 1);
  add(n + 1, n + 1);
  share(unit.tip_at_base.sharing, std::move(position), std::move(normal));
}

// The three ways a cone is stitched, by which end is a rim and which a tip. A rim
// is used twice, once with the slanted normals of the side and once with the
// flat normal of its cap, whose centre is a vertex of its own.
void make_cone_patterns(int segments, unit_solids& unit) {
  const uint32_t n = uint32_t(segments);
  // Side, then caps, each all the way round: a solid's parts follow one another.
  std::vector<uint32_t> side, base_cap, apex_cap, tip_side, tip_cap, base_tip_side, base_tip_cap;
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t k = (j + 1) % n;
    // rims of the side 0.. and n..; base cap rim 2n.., its centre 3n; apex cap rim 3n+1.., its centre 4n+1
    triangle(side, j, k, n + k);
    triangle(side, j, n + k, n + j);
    triangle(base_cap, 3 * n, 2 * n + k, 2 * n + j);
    triangle(apex_cap, 4 * n + 1, 3 * n + 1 + j, 3 * n + 1 + k);
    // base rim 0.., the tip n; base cap rim n+1.., its centre 2n+1
    triangle(tip_side, j, k, n);
    triangle(tip_cap, 2 * n + 1, n + 1 + k, n + 1 + j);
    // the tip 0, apex rim 1..; apex cap rim n+1.., its centre 2n+1
    triangle(base_tip_side, 0, 1 + k, 1 + j);
    triangle(base_tip_cap, 2 * n + 1, n + 1 + j, n + 1 + k);
  }
  unit.frustum.indices = side;
  unit.frustum.indices.insert(unit.frustum.indices.end(), base_cap.begin(), base_cap.end());
  unit.frustum.indices.insert(unit.frustum.indices.end(), apex_cap.begin(), apex_cap.end());
  unit.tip_at_apex.indices = tip_side;
  unit.tip_at_apex.indices.insert(unit.tip_at_apex.indices.end(), tip_cap.begin(), tip_cap.end());
  unit.tip_at_base.indices = base_tip_side;
  unit.tip_at_base.indices.insert(unit.tip_at_base.indices.end(), base_tip_cap.begin(), base_tip_cap.end());
  unit.frustum.vertices = 4 * n + 2;
  unit.tip_at_apex.vertices = 2 * n + 2;
  unit.tip_at_base.vertices = 2 * n + 2;
  share_cone_vertices(n, unit);
}

const cone_pattern& pattern_of(const unit_solids& unit, const cone_record& cone) {
  if (cone.apex_radius == 0) return unit.tip_at_apex;
  if (cone.base_radius == 0) return unit.tip_at_base;
  return unit.frustum;
}

}  // namespace

unit_solids make_unit_solids(int segments) {
  if (segments < 3 || size_t(segments) > MOST_SEGMENTS) throw std::invalid_argument("segments from 3 to 256");
  unit_solids unit;
  unit.segments = segments;
  unit.bands = std::max(2, segments / 2);
  const double pi = 3.141592653589793;  // the double nearest pi
  const auto add = [&](vec3 v) {
    unit.sphere.push_back(v.x);
    unit.sphere.push_back(v.y);
    unit.sphere.push_back(v.z);
  };
  add({0, 0, 1});
  for (int k = 1; k < unit.bands; ++k) {
    const double theta = pi * k / unit.bands;
    for (int j = 0; j < segments; ++j) {
      const double phi = 2 * pi * j / segments;
      add({sine(theta) * cosine(phi), sine(theta) * sine(phi), cosine(theta)});
    }
  }
  add({0, 0, -1});
  const uint32_t n = uint32_t(segments), rings = uint32_t(unit.bands - 1), bottom = 1 + rings * n;
  const auto at = [&](uint32_t ring, uint32_t j) { return 1 + ring * n + j % n; };
  for (uint32_t j = 0; j < n; ++j) {
    triangle(unit.sphere_indices, 0, at(0, j), at(0, j + 1));
    for (uint32_t k = 0; k + 1 < rings; ++k) {
      triangle(unit.sphere_indices, at(k, j), at(k + 1, j), at(k + 1, j + 1));
      triangle(unit.sphere_indices, at(k, j), at(k + 1, j + 1), at(k, j + 1));
    }
    triangle(unit.sphere_indices, bottom, at(rings - 1, j + 1), at(rings - 1, j));
  }
  for (int j = 0; j < segments; ++j) {
    unit.cosine.push_back(cosine(2 * pi * j / segments));
    unit.sine.push_back(sine(2 * pi * j / segments));
  }
  const auto distance = [&](uint32_t a, uint32_t b) {
    const double* p = &unit.sphere[3 * size_t(a)];
    const double* q = &unit.sphere[3 * size_t(b)];
    return length({p[0] - q[0], p[1] - q[1], p[2] - q[2]});
  };
  unit.sphere_edge = HUGE_VAL;
  for (size_t t = 0; t < unit.sphere_indices.size(); t += 3) {
    for (size_t c = 0; c < 3; ++c) {
      unit.sphere_edge = std::min(unit.sphere_edge,
                                  distance(unit.sphere_indices[t + c], unit.sphere_indices[t + (c + 1) % 3]));
    }
  }
  unit.circle_edge = HUGE_VAL;
  for (size_t j = 0; j < size_t(segments); ++j) {
    const size_t k = (j + 1) % size_t(segments);
    unit.circle_edge =
        std::min(unit.circle_edge, std::hypot(unit.cosine[j] - unit.cosine[k], unit.sine[j] - unit.sine[k]));
  }
  std::vector<uint32_t> each_its_own(unit.sphere.size() / 3);
  for (size_t i = 0; i < each_its_own.size(); ++i) each_its_own[i] = uint32_t(i);
  share(unit.sphere_sharing, each_its_own, each_its_own);
  make_cone_patterns(segments, unit);
  return unit;
}

mesh_size sphere_size(const unit_solids& unit) {
  return {unit.sphere.size() / 3, unit.sphere_indices.size() / 3};
}

mesh_size cone_size(const unit_solids& unit, const cone_record& cone) {
  const cone_pattern& pattern = pattern_of(unit, cone);
  return {pattern.vertices, pattern.indices.size() / 3};
}

mesh_size plate_size(size_t corners) { return {corners, corners - 2}; }

namespace {

double largest_coordinate(vec3 p) {
  return std::max(std::max(std::fabs(p.x), std::fabs(p.y)), std::fabs(p.z));
}

double largest_coordinate(const cone_record& cone) {
  return std::max(largest_coordinate(cone.base) + cone.base_radius,
                  largest_coordinate(cone.apex) + cone.apex_radius);
}

// Both in the file's units, scaled here.
bool shape_fits(double shortest_edge, double largest, double scale) {
  largest *= scale;
  if (!(largest <= FLT_MAX)) return true;
  return shortest_edge * scale >= std::max(largest, 0x1p-100) * 0x1p-22;
}

}  // namespace

bool fits_floats(const unit_solids& unit, const sphere_record& sphere, double scale) {
  return shape_fits(sphere.radius * unit.sphere_edge, largest_coordinate(sphere.centre) + sphere.radius,
                    scale);
}

cone_record cone_in_floats(const unit_solids& unit, const cone_record& cone, double scale) {
  const double largest = largest_coordinate(cone);
  cone_record fitted = cone;
  for (double* radius : {&fitted.base_radius, &fitted.apex_radius}) {
    if (*radius > 0 && !shape_fits(*radius * unit.circle_edge, largest, scale)) *radius = 0;
  }
  return fitted;
}

bool fits_floats(const unit_solids& unit, const cone_record& cone, double scale) {
  const cone_record fitted = cone_in_floats(unit, cone, scale);
  if (!(fitted.base_radius > 0 || fitted.apex_radius > 0)) return false;
  return shape_fits(length(cone.apex - cone.base), largest_coordinate(cone), scale);
}

bool fits_floats(const vec3* corners, size_t count, double scale) {
  double shortest = HUGE_VAL, largest = 0;
  for (size_t i = 0; i < count; ++i) {
    shortest = std::min(shortest, length(corners[(i + 1) % count] - corners[i]));
    largest = std::max(largest, largest_coordinate(corners[i]));
  }
  return shape_fits(shortest, largest, scale);
}

namespace {

void put3(float* to, vec3 v) {
  to[0] = mesh_float(v.x);
  to[1] = mesh_float(v.y);
  to[2] = mesh_float(v.z);
}

// Vertex i's position and normal, as floats.
void set(solid_mesh& mesh, size_t i, vec3 position, vec3 normal) {
  put3(&mesh.positions[3 * i], position);
  put3(&mesh.normals[3 * i], normal);
}

void resize(solid_mesh& mesh, size_t vertices) {
  mesh.positions.resize(3 * vertices);
  mesh.normals.resize(3 * vertices);
}

const uint32_t PLATE_INDICES[] = {0, 1, 2, 0, 2, 3};
// A plate's corners have one flat normal: for 3 and 4 corners.
const vertex_sharing PLATE_SHARING[2] = {{{0, 1, 2}, {0, 0, 0}, 3, 1}, {{0, 1, 2, 3}, {0, 0, 0, 0}, 4, 1}};

}  // namespace

void place_sphere(const unit_solids& unit, const sphere_record& sphere, double scale, solid_mesh& mesh) {
  const size_t vertices = unit.sphere.size() / 3;
  resize(mesh, vertices);
  const double r = sphere.radius * scale;
  const vec3 c = sphere.centre * scale;
  const double* p = unit.sphere.data();
  for (size_t i = 0; i < vertices; ++i, p += 3) {
    const vec3 direction{p[0], p[1], p[2]};
    set(mesh, i, c + direction * r, direction);
  }
  mesh.indices = unit.sphere_indices.data();
  mesh.index_count = unit.sphere_indices.size();
  mesh.sharing = &unit.sphere_sharing;
}

void place_cone(const unit_solids& unit, const cone_record& cone, double scale, solid_mesh& mesh) {
  const cone_pattern& pattern = pattern_of(unit, cone);
  resize(mesh, pattern.vertices);
  const vec3 axis = cone.apex - cone.base;
  const double height = length(axis);
  const vec3 w = axis * (1 / height);
  const vec3 helper = std::fabs(w.x) < 0.9 ? vec3{1, 0, 0} : vec3{0, 1, 0};
  const vec3 u = normalized(cross(helper, w));
  const vec3 v = cross(w, u);
  const size_t n = size_t(unit.segments);
  // The side's normal at angle j is (height * out_j + (r0 - r1) * w) over its
  // length, the same for every j since out_j is a unit vector across w.
  const double slope = cone.base_radius - cone.apex_radius;
  const double across = 1 / std::sqrt(height * height + slope * slope);
  // Both rims go the same way round with the same normals: each direction and
  // its normal are worked out once.
  vec3 outs[MOST_SEGMENTS];
  float normals[MOST_SEGMENTS][3];
  for (size_t j = 0; j < n; ++j) {
    outs[j] = u * unit.cosine[j] + v * unit.sine[j];
    put3(normals[j], (outs[j] * height + w * slope) * across);
  }
  size_t next = 0;
  const auto rim = [&](vec3 centre, double radius) {
    const size_t first = next;
    for (size_t j = 0; j < n; ++j, ++next) {
      put3(&mesh.positions[3 * next], (centre + outs[j] * radius) * scale);
      std::copy_n(normals[j], 3, &mesh.normals[3 * next]);
    }
    return first;
  };
  const auto tip = [&](vec3 at, vec3 normal) { set(mesh, next++, at * scale, normal); };
  // A cap's rim repeats the side's rim positions as floats, so the two meet bit for bit.
  const auto cap = [&](size_t side_rim, vec3 centre, vec3 normal) {
    for (size_t j = 0; j < n; ++j) {
      std::copy_n(&mesh.positions[3 * (side_rim + j)], 3, &mesh.positions[3 * next]);
      put3(&mesh.normals[3 * next++], normal);
    }
    tip(centre, normal);
  };
  const vec3 down = w * -1.0;
  if (cone.apex_radius == 0) {
    const size_t base = rim(cone.base, cone.base_radius);
    tip(cone.apex, w);
    cap(base, cone.base, down);
  } else if (cone.base_radius == 0) {
    tip(cone.base, down);
    const size_t apex = rim(cone.apex, cone.apex_radius);
    cap(apex, cone.apex, w);
  } else {
    const size_t base = rim(cone.base, cone.base_radius);
    const size_t apex = rim(cone.apex, cone.apex_radius);
    cap(base, cone.base, down);
    cap(apex, cone.apex, w);
  }
  mesh.indices = pattern.indices.data();
  mesh.index_count = pattern.indices.size();
  mesh.sharing = &pattern.sharing;
}

void place_plate(const vec3* corners, size_t count, double scale, solid_mesh& mesh) {
  resize(mesh, count);
  // Newell's normal: the file's three decimals leave a plate's four corners a
  // little off one plane, and this is the plane that fits them best.
  vec3 normal{0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const vec3 a = corners[i], b = corners[(i + 1) % count];
    normal = normal + vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
  }
  normal = length(normal) > 0 ? normalized(normal) : vec3{0, 0, 1};
  for (size_t i = 0; i < count; ++i) set(mesh, i, corners[i] * scale, normal);
  mesh.indices = PLATE_INDICES;
  mesh.index_count = 3 * (count - 2);
  mesh.sharing = &PLATE_SHARING[count - 3];
}
