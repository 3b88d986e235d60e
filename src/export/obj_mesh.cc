// Tessellation for the OBJ export. Faces wind counter-clockwise seen from outside.
#include "export/obj_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "export/geometry.h"

namespace {

class mesh_writer {
 public:
  explicit mesh_writer(output_buffer& out) : out_(out) {}

  // Adds a vertex and returns its OBJ index.
  size_t vertex(vec3 p) {
    out_.put("v ");
    out_.put_rounded(p.x);
    out_.put(' ');
    out_.put_rounded(p.z);
    out_.put(' ');
    out_.put_rounded(-p.y);
    out_.put('\n');
    return ++counts.vertices;
  }

  void face(size_t a, size_t b, size_t c) {
    out_.put("f ");
    out_.put_count(a);
    out_.put(' ');
    out_.put_count(b);
    out_.put(' ');
    out_.put_count(c);
    out_.put('\n');
    ++counts.faces;
  }

  // A group line where the kind of solid changes; the groups of a kind that
  // recur, as spheres and cones alternate in a file, are one group in OBJ.
  void group(const char* name) {
    if (group_ == name) return;
    group_ = name;
    out_.put("g ");
    out_.put(name);
    out_.put('\n');
  }

  mesh_counts counts{0, 0, 0};

 private:
  output_buffer& out_;
  const char* group_ = nullptr;
};

void add_sphere(mesh_writer& mesh, const sphere_record& s, int segments) {
  const int bands = std::max(2, segments / 2);
  const size_t top = mesh.vertex(s.centre + vec3{0, 0, s.radius});
  std::vector<size_t> rings;  // (bands - 1) rings of segments vertices
  for (int k = 1; k < bands; ++k) {
    const double theta = M_PI * k / bands;
    for (int j = 0; j < segments; ++j) {
      const double phi = 2 * M_PI * j / segments;
      rings.push_back(mesh.vertex(
          s.centre + vec3{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)} *
                         s.radius));
    }
  }
  const size_t bottom = mesh.vertex(s.centre - vec3{0, 0, s.radius});
  auto at = [&](int ring, int j) { return rings[size_t(ring * segments + (j % segments))]; };
  for (int j = 0; j < segments; ++j) {
    mesh.face(top, at(0, j), at(0, j + 1));
    for (int k = 0; k + 1 < bands - 1; ++k) {
      mesh.face(at(k, j), at(k + 1, j), at(k + 1, j + 1));
      mesh.face(at(k, j), at(k + 1, j + 1), at(k, j + 1));
    }
    mesh.face(bottom, at(bands - 2, j + 1), at(bands - 2, j));
  }
}

// A ring of points about centre in the plane of u and v, or the centre alone for
// a radius of 0.
std::vector<size_t> add_ring(mesh_writer& mesh, vec3 centre, double radius, vec3 u, vec3 v, int segments) {
  if (radius == 0) return std::vector<size_t>(size_t(segments), mesh.vertex(centre));
  std::vector<size_t> ring;
  for (int j = 0; j < segments; ++j) {
    const double phi = 2 * M_PI * j / segments;
    ring.push_back(mesh.vertex(centre + (u * std::cos(phi) + v * std::sin(phi)) * radius));
  }
  return ring;
}

void add_cone(mesh_writer& mesh, const cone_record& c, int segments) {
  const vec3 axis = c.apex - c.base;
  const vec3 w = axis * (1 / length(axis));
  const vec3 helper = std::fabs(w.x) < 0.9 ? vec3{1, 0, 0} : vec3{0, 1, 0};
  vec3 u = cross(helper, w);
  u = u * (1 / length(u));
  const vec3 v = cross(w, u);
  const std::vector<size_t> base = add_ring(mesh, c.base, c.base_radius, u, v, segments);
  const std::vector<size_t> apex = add_ring(mesh, c.apex, c.apex_radius, u, v, segments);
  const size_t base_centre = c.base_radius > 0 ? mesh.vertex(c.base) : 0;
  const size_t apex_centre = c.apex_radius > 0 ? mesh.vertex(c.apex) : 0;
  for (int j = 0; j < segments; ++j) {
    const size_t next = size_t((j + 1) % segments);
    const size_t here = size_t(j);
    if (c.base_radius > 0) mesh.face(base[here], base[next], apex[next]);
    if (c.apex_radius > 0) mesh.face(base[here], apex[next], apex[here]);
    if (base_centre) mesh.face(base_centre, base[next], base[here]);
    if (apex_centre) mesh.face(apex_centre, apex[here], apex[next]);
  }
}

void add_plate(mesh_writer& mesh, const plate_outline& corners) {
  size_t index[4];
  for (size_t i = 0; i < corners.size(); ++i) index[i] = mesh.vertex(corners[i]);
  for (size_t i = 1; i + 1 < corners.size(); ++i) mesh.face(index[0], index[i], index[i + 1]);
}

class obj_writer : public solid_sink {
 public:
  obj_writer(output_buffer& out, int resolution) : mesh(out), resolution_(resolution) {}

  void sphere(const sphere_record& s) override {
    mesh.group("spheres");
    add_sphere(mesh, s, resolution_);
  }
  void cone(const cone_record& c) override {
    mesh.group("cones");
    add_cone(mesh, c, resolution_);
  }
  void plate(const plate_outline& corners) override {
    mesh.group("polygons");
    add_plate(mesh, corners);
  }

  mesh_writer mesh;

 private:
  int resolution_;
};

}  // namespace

mesh_counts write_obj(const vo_source& input, output_buffer& out, int resolution) {
  out.put("# A mesh made by orbiform-export from a sphere.vo file.\n");
  obj_writer writer(out, resolution);
  solid_filter solids(writer);
  input.read(solids);
  writer.mesh.counts.skipped = size_t(solids.left_out());
  return writer.mesh.counts;
}

export_result export_obj(const vo_source& input, output_buffer& out, const export_options& options) {
  const mesh_counts counts = write_obj(input, out, options.resolution);
  return {std::to_string(counts.vertices) + " vertices, " + std::to_string(counts.faces) + " faces",
          (long long)counts.skipped};
}
