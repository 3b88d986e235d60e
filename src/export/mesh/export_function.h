// What every output format of orbiform-export shares: its options, what it
// reports, and the one signature every row of the table of formats holds
// (export/formats/format_table.h).
#pragma once

#include <cstdint>
#include <string>

#include "export/files/output_buffer.h"
#include "export/read/vo_reader.h"

struct export_options {
  int resolution = 24;           // segments around each sphere and cone in a mesh
  bool camera = true;            // a POV-Ray scene of its own, or declarations to #include
  double scale = 1;              // units of a mesh per unit of the file
  bool keep_duplicates = false;  // a mesh solid for every record, repeated ones too
  bool instances = false;        // a .glb's spheres and cylinders as instances of one unit solid
  std::string material_library;  // the name of the .mtl an OBJ refers to
  std::string output_name;       // OUTPUT as given, which names a page and its pictures
  uint64_t merge_bytes = uint64_t(512) << 20;  // memory of the duplicate merging's tables
  uint64_t room = UINT64_MAX;                  // bytes free where the output goes
};

struct export_result {
  std::string summary;  // what was written, for the user: "12 spheres, 8 cones, 0 polygons"
  long long left_out;   // records that make no solid
};

// Reads input (once, or again where it can be read again) and writes the whole
// output to out.
// Throws what the reader throws.
using export_function = export_result (*)(const vo_source& input, output_buffer& out,
                                          const export_options& options);
