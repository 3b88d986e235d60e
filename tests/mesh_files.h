// Readers of the exporter's mesh files for the tests, written from the formats'
// own descriptions and sharing nothing with the writers: what a file holds is
// read back from its bytes, and checked as a mesh tool would check it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using point3 = std::array<float, 3>;

// One mesh of a file, its positions and normals in the tool's axes (z the polar
// axis) whatever the file's own; an STL has three vertices of its own per facet.
struct read_mesh {
  std::string name;
  std::vector<point3> positions, normals;
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<point3> facet_normals;  // STL only
};

// Each sets problem to what is wrong with the file's structure, or leaves it empty.
// A glTF node of EXT_mesh_gpu_instancing is read as its mesh placed at every instance.
std::vector<read_mesh> read_glb(const std::string& bytes, std::string& problem);
read_mesh read_stl(const std::string& bytes, std::string& problem);
read_mesh read_ply(const std::string& bytes, std::string& problem);
std::vector<read_mesh> read_obj(const std::string& text, std::string& problem);

// A mesh's solids, as the writers lay them out: runs of triangles over vertices
// of their own, with vertices of equal position taken as one. A plate is a run
// of one or two triangles; any other solid gathers runs until it is closed (a
// cone's side and caps), so a solid that never closes takes in all that follows.
struct solid_shape {
  std::vector<point3> positions;                      // distinct
  std::vector<std::array<uint32_t, 3>> triangles;     // into positions
  std::vector<std::array<point3, 3>> corner_normals;  // the vertex normals at each triangle's corners
};
std::vector<solid_shape> solids_of(const read_mesh& mesh);

// An OBJ's solids as its own position numbers join them: the triangles that
// share "v" numbers, each solid's positions those of its "v" lines, in order.
std::vector<solid_shape> obj_solids(const std::string& text, std::string& problem);

// Each directed edge used once and its reverse once.
bool is_closed(const solid_shape& solid);
double signed_volume(const solid_shape& solid);
// Every vertex normal of unit length and on the outer side of its triangle.
bool normals_face_out(const solid_shape& solid);
