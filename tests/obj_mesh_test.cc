// The exporter's meshes are closed and face outward: every edge is walked once in
// each direction, and the signed volume is positive and close to the solid's.
#include "export/obj_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

struct parsed_mesh {
  std::vector<vec3> vertices;
  std::vector<std::vector<size_t>> faces;
};

parsed_mesh parse(const std::string& obj) {
  parsed_mesh mesh;
  std::istringstream lines(obj);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "v") {
      vec3 v;
      words >> v.x >> v.y >> v.z;
      mesh.vertices.push_back(v);
    } else if (kind == "f") {
      std::vector<size_t> face;
      for (size_t index; words >> index;) face.push_back(index - 1);
      mesh.faces.push_back(face);
    }
  }
  return mesh;
}

double signed_volume(const parsed_mesh& mesh) {
  double six_volumes = 0;
  for (const auto& f : mesh.faces) {
    const vec3 a = mesh.vertices[f[0]], b = mesh.vertices[f[1]], c = mesh.vertices[f[2]];
    six_volumes +=
        a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
  }
  return six_volumes / 6;
}

// Each directed edge once, and its reverse once: a closed, consistently wound surface.
bool is_closed(const parsed_mesh& mesh) {
  std::map<std::pair<size_t, size_t>, int> edges;
  for (const auto& f : mesh.faces) {
    for (size_t i = 0; i < f.size(); ++i) ++edges[{f[i], f[(i + 1) % f.size()]}];
  }
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return true;
}

TEST(ObjMeshTest, SpheresAndConesAreClosedAndFaceOutward) {
  struct solid_case {
    const char* what;
    vo_file file;
    double volume;
  };
  vo_file sphere;
  sphere.spheres.push_back({{1, 2, 3}, 2.0});
  vo_file frustum;
  frustum.cones.push_back({{0, 0, 0}, 1.0, {0, 0, 3}, 0.5});
  vo_file pointed;  // a cone of radius 0 at its base, along a slanted axis
  pointed.cones.push_back({{1, 1, 1}, 0.0, {2, 3, 1}, 1.0});
  const double pi = std::acos(-1.0);
  const solid_case cases[] = {
      {"sphere", sphere, 4.0 / 3.0 * pi * 8.0},
      {"frustum", frustum, pi * 3.0 / 3.0 * (1.0 + 0.5 + 0.25)},
      {"pointed cone", pointed, pi * std::sqrt(5.0) / 3.0},
  };
  for (const solid_case& c : cases) {
    std::ostringstream out;
    const mesh_counts counts = write_obj(c.file, out, 48);
    const parsed_mesh mesh = parse(out.str());
    EXPECT_EQ(mesh.vertices.size(), counts.vertices) << c.what;
    EXPECT_EQ(mesh.faces.size(), counts.faces) << c.what;
    EXPECT_TRUE(is_closed(mesh)) << c.what;
    const double volume = signed_volume(mesh);
    EXPECT_GT(volume, 0.97 * c.volume) << c.what;
    EXPECT_LT(volume, c.volume) << c.what;  // a tessellation lies inside its solid
  }
}

TEST(ObjMeshTest, SolidsWithoutVolumeAreLeftOutAndCounted) {
  vo_file file;
  file.spheres.push_back({{0, 0, 0}, 0.0});
  file.cones.push_back({{1, 1, 1}, 0.5, {1, 1, 1}, 0.5});  // its ends meet
  polygon_record pole_cell{{{0, 0, 10}, {1, 0, 9}, {0, 1, 9}, {0, 0, 10}}};
  file.polygons.push_back(pole_cell);
  std::ostringstream out;
  const mesh_counts counts = write_obj(file, out, 8);
  EXPECT_EQ(counts.skipped, 2u);
  EXPECT_EQ(counts.faces, 1u);  // the cell at the pole is a triangle
  EXPECT_EQ(out.str().find("o spheres"), std::string::npos);
  EXPECT_NE(out.str().find("o polygons"), std::string::npos);
}

}  // namespace
