// The exporter's meshes are closed and face outward: every edge is walked once in
// each direction, and the signed volume is positive and close to the solid's.
#include "export/obj_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A scene-dialect file of the record lines given, with their totals.
std::string scene_file(const std::vector<std::string>& records, int spheres, int others) {
  std::string file = "\n/*\n*/";
  for (const std::string& record : records) file += "\n" + record;
  return file + "\n\n// TOTAL # SPHERES  = " + std::to_string(spheres) +
         "\n// TOTAL # CONES OR POLYGONS = " + std::to_string(others);
}

mesh_counts mesh_of(const std::string& file, int resolution, std::string& obj) {
  output_buffer out(nullptr, &obj);
  const mesh_counts counts = write_obj(vo_source{nullptr, file}, out, resolution);
  out.flush();
  return counts;
}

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
    std::string file;
    double volume;
  };
  const double pi = std::acos(-1.0);
  const solid_case cases[] = {
      {"sphere", scene_file({"sphere { center 1 2 3 radius 2 }"}, 1, 0), 4.0 / 3.0 * pi * 8.0},
      {"frustum", scene_file({"cone { base 0 0 0 base_radius 1 apex 0 0 3 apex_radius 0.5 }"}, 0, 1),
       pi * 3.0 / 3.0 * (1.0 + 0.5 + 0.25)},
      // a cone of radius 0 at its base, along a slanted axis
      {"pointed cone", scene_file({"cone { base 1 1 1 base_radius 0 apex 2 3 1 apex_radius 1 }"}, 0, 1),
       pi * std::sqrt(5.0) / 3.0},
  };
  for (const solid_case& c : cases) {
    std::string obj;
    const mesh_counts counts = mesh_of(c.file, 48, obj);
    const parsed_mesh mesh = parse(obj);
    EXPECT_EQ(mesh.vertices.size(), counts.vertices) << c.what;
    EXPECT_EQ(mesh.faces.size(), counts.faces) << c.what;
    EXPECT_TRUE(is_closed(mesh)) << c.what;
    const double volume = signed_volume(mesh);
    EXPECT_GT(volume, 0.97 * c.volume) << c.what;
    EXPECT_LT(volume, c.volume) << c.what;  // a tessellation lies inside its solid
  }
}

TEST(ObjMeshTest, SolidsWithoutVolumeAreLeftOutAndCounted) {
  const std::string file = scene_file(
      {"sphere { center 0 0 0 radius 0 }", "cone { base 1 1 1 base_radius 0.5 apex 1 1 1 apex_radius 0.5 }",
       "polygon {", "points 4", "vertex 0 0 10", "vertex 1 0 9", "vertex 0 1 9", "vertex 0 0 10", "}"},
      1, 2);  // a sphere of no radius, a cone whose ends meet, a pole cell
  std::string obj;
  const mesh_counts counts = mesh_of(file, 8, obj);
  EXPECT_EQ(counts.skipped, 2u);
  EXPECT_EQ(counts.faces, 1u);  // the cell at the pole is a triangle
  EXPECT_EQ(obj.find("g spheres"), std::string::npos);
  EXPECT_NE(obj.find("g polygons"), std::string::npos);
}

}  // namespace
