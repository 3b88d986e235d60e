// What the two .glb writers share: the container's header and chunks, and the
// JSON's numbers and materials.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>

#include "export/files/file_region.h"
#include "export/files/output_buffer.h"
#include "export/mesh/export_function.h"
#include "export/mesh/mesh_writer.h"

constexpr uint64_t GLB_HEADER_BYTES = 12, GLB_CHUNK_HEADER_BYTES = 8;
constexpr size_t GLB_VERTEX_BYTES = 6 * sizeof(float);  // position and normal
constexpr int GLTF_NUMBER_WIDTH = 24;  // "%.17g" of any float, which reads back as exactly that float

// printf's formatting of the arguments, appended to to.
void append(std::string& to, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Three floats, each GLTF_NUMBER_WIDTH wide: the JSON keeps its length whatever they are.
void append_bound(std::string& to, const float* v);
// Kind k's metallic-roughness material in the scene's colour, after comma.
void append_material(std::string& to, const char* comma, solid_kind k);
// Spaces to a 4-byte boundary, where the BIN chunk must start.
std::string padded(std::string json);
void put_u32(char* at, uint32_t v);
// The file's header, the JSON chunk (padded) and the BIN chunk's header when
// bin_bytes is not 0; throws mesh_error with too_large when the file would pass
// the 4 GiB its 32-bit length can say, or the room format has. Returns where
// the BIN chunk's data starts.
uint64_t put_glb_head(output_buffer& out, const mesh_writer& format, const std::string& json,
                      uint64_t bin_bytes, const char* too_large);

// The .glb of options.instances: spheres and cylinders as instances.
export_result export_glb_instances(const vo_source& input, output_buffer& out, const export_options& options);

// One mesh of the BIN chunk in the making: its vertices (position and normal,
// in glTF's axes) and its indices in two regions, and its positions' bounds.
struct glb_mesh_part {
  float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  uint32_t base = 0;  // the vertices written so far, on which indices are based
  std::unique_ptr<file_region> vertex_region, index_region;

  // A solid in the tool's axes: y up in glTF, the tool's z becomes y and its y
  // becomes -z, a rotation, so nothing is mirrored and the winding stays outward.
  void add(const solid_mesh& mesh);
  void flush() {
    if (vertex_region) vertex_region->flush();
    if (index_region) index_region->flush();
  }
};
