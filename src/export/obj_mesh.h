// The Wavefront OBJ mesh of a "sphere.vo".
#pragma once

#include <cstddef>
#include <ostream>

#include "export/vo_file.h"

struct mesh_counts {
  size_t vertices, faces, skipped;
};

// Writes spheres and cones as closed, outward-facing triangle meshes with
// resolution segments around (spheres get resolution / 2 bands, at least 2), and
// plates as one or two triangles, in one "o" group per kind. Every face is a
// triangle. The tool's z axis, the polar axis, becomes OBJ's y axis (up).
mesh_counts write_obj(const vo_file& file, std::ostream& out, int resolution);
