// From a "sphere.vo" to a mesh: reads the input as often as the format needs,
// merges exact duplicate records, tessellates each solid and hands it over.
#pragma once

#include "export/mesh/export_function.h"
#include "export/mesh/mesh_writer.h"

// Throws what the reader throws, and mesh_error when the mesh cannot be written.
// Memory stays flat but for the duplicate merging's tables. The summary counts
// vertices, faces, the solids of each kind and the duplicates merged.
export_result export_mesh(const vo_source& input, mesh_writer& format, const export_options& options);
