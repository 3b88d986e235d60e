// From a "sphere.vo" to a mesh: reads the input as often as the format needs,
// merges exact duplicate records, tessellates each solid and hands it over.
#pragma once

#include "export/mesh_format.h"

struct mesh_options {
  int resolution = 24;  // segments around each sphere and cone
  double scale = 1;     // units of the mesh per unit of the file
  bool keep_duplicates = false;
};

// Throws vo_error for a malformed input and mesh_error when the mesh cannot be
// written. Memory stays flat but for the duplicate merging's tables.
mesh_totals export_mesh(const char* input, mesh_format& format, const mesh_options& options);
