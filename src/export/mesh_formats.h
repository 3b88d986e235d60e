// The mesh formats, each a small writer that lays out the shared tessellation.
// Every writer's stream must be a file: .glb, .ply and .stl seek back to fill in
// what only the end of the data tells.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "export/mesh_format.h"

// glTF 2.0 binary: one mesh per kind, y up.
std::unique_ptr<mesh_format> glb_format(std::ostream& out);
// Binary STL: z up, the tool's own axes.
std::unique_ptr<mesh_format> stl_format(std::ostream& out);
// Binary little-endian PLY with vertex normals and colours: z up.
std::unique_ptr<mesh_format> ply_format(std::ostream& out);
// Wavefront OBJ with vertex normals, one object and material per kind, y up;
// mtl_name is the material library beside it, written by write_mtl.
std::unique_ptr<mesh_format> obj_format(std::ostream& out, const std::string& mtl_name);
void write_mtl(std::ostream& out);
