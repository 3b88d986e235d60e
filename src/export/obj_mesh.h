// The Wavefront OBJ mesh of a "sphere.vo".
#pragma once

#include <cstddef>

#include "export/export_format.h"

struct mesh_counts {
  size_t vertices, faces, skipped;
};

// Writes spheres and cones as closed, outward-facing triangle meshes with
// resolution segments around (spheres get resolution / 2 bands, at least 2), and
// plates as one or two triangles, in file order, in one "g" group per kind
// (spheres, cones, polygons). Every face is a triangle. The tool's z axis, the
// polar axis, becomes OBJ's y axis (up).
mesh_counts write_obj(const vo_source& input, output_buffer& out, int resolution);

// write_obj at options.resolution, for main's table of formats.
export_result export_obj(const vo_source& input, output_buffer& out, const export_options& options);
