// The mesh formats, each a small writer that lays out the shared tessellation,
// for the table of formats (format_table.h).
#pragma once

#include <string>

#include "export/mesh/export_function.h"

// glTF 2.0 binary: one mesh per kind, y up; with options.instances, spheres and
// cylinders as instances of one unit solid each (EXT_mesh_gpu_instancing).
export_result export_glb(const vo_source& input, output_buffer& out, const export_options& options);
// Binary STL: z up, the tool's own axes.
export_result export_stl(const vo_source& input, output_buffer& out, const export_options& options);
// Binary little-endian PLY with vertex normals and colours: z up.
export_result export_ply(const vo_source& input, output_buffer& out, const export_options& options);
// Wavefront OBJ with vertex normals, one object and material per kind, y up,
// referring to options.material_library, which write_mtl writes.
export_result export_obj(const vo_source& input, output_buffer& out, const export_options& options);
void write_mtl(output_buffer& out);
// Why an OBJ cannot name its .mtl so on its mtllib line, or "" when it can:
// readers take a name there up to a blank, a control character or a '#'.
std::string material_name_problem(const std::string& name);

// The scales a mesh takes: at the least, a thousandth of INPUT (its step) keeps
// a square that is a normal 32-bit float; at the most, so does a coordinate of
// 1000, where the products a reader makes of two coordinates stay finite.
constexpr double LEAST_SCALE = 1e-15, MOST_SCALE = 1e15;
// A page that shows the solids in a browser, with a viewer of its own built in.
export_result export_html(const vo_source& input, output_buffer& out, const export_options& options);
