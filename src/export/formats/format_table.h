// The table of output formats, by OUTPUT's extension: the command line picks
// from it and names its rows in the usage text, and the tests export every
// golden shape to every row. A new format is a row here.
#pragma once

#include <string>

#include "export/files/output_buffer.h"
#include "export/formats/mesh_outputs.h"
#include "export/formats/pov_scene.h"
#include "export/mesh/export_function.h"

// What an option acts on: an option given for a format it does nothing for is
// refused, so that nobody waits for an effect that never comes.
enum option_use : unsigned { CAMERA = 1, MESH = 2, INSTANCES = 4 };

// A second file an output refers to by name, written beside it under OUTPUT's
// name with an extension of its own, and committed together with it.
struct companion_file {
  const char* extension;  // with its dot
  void (*write)(output_buffer& out);
  // Why the output cannot refer to the file by this name, or "" when it can.
  std::string (*name_problem)(const std::string& name);
};

inline constexpr companion_file OBJ_MATERIALS = {".mtl", write_mtl, material_name_problem};

struct output_format {
  const char* extension;  // lower case, with its dot
  const char* usage;      // what it is, in the usage text's list of formats
  unsigned uses;          // the option_use bits of the options it reads
  export_function write;
  const companion_file* companion;  // or null
};

// In the order the usage text and the messages name them.
inline constexpr output_format OUTPUT_FORMATS[] = {
    {".pov", "POV-Ray scene", CAMERA, write_pov, nullptr},
    {".obj", "Wavefront OBJ, and its materials in a .mtl beside it", MESH, export_obj, &OBJ_MATERIALS},
    {".glb", "glTF 2.0 binary, y up", MESH | INSTANCES, export_glb, nullptr},
    {".stl", "binary STL, z up", MESH, export_stl, nullptr},
    {".ply", "binary PLY, z up", MESH, export_ply, nullptr},
    {".html", "a page that shows the shape in a browser, with nothing to install", MESH, export_html,
     nullptr},
};
