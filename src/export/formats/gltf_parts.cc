/*
 * Builds the pieces both .glb writers share: JSON text, the file's head and the interleaved
 * vertices and indices of one mesh. A writer sends its padded JSON through put_glb_head, places
 * its regions from the offset that returns, then feeds solids to add. Bounds gathered by add go
 * into a second JSON written over the first, so text lengths must not depend on the bounds.
 */
#include "export/formats/gltf_parts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void append(std::string& to, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  to.append(text, size_t(n));
}

// The field width pads a short number with leading spaces, which JSON allows; 17 significant
// digits bring the same float back.
void append_bound(std::string& to, const float* v) {
  for (int i = 0; i < 3; ++i) append(to, "%s%*.17g", i ? "," : "", GLTF_NUMBER_WIDTH, double(v[i]));
}

// A plate is seen from both sides: it is no closed solid, and a patch seen from
// its concave side would all but vanish in a client that culls back faces.
void append_material(std::string& to, const char* comma, solid_kind k) {
  append(to,
         "%s{\"name\":\"%s\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[%.2f,%.2f,%.2f,1],"
         "\"metallicFactor\":0,\"roughnessFactor\":0.5}%s}",
         comma, KIND_NAMES[k], KIND_COLOURS[k][0], KIND_COLOURS[k][1], KIND_COLOURS[k][2],
         k == POLYGONS ? ",\"doubleSided\":true" : "");
}

// Rounds up to a multiple of 4, so 13 bytes become 16; the spaces are legal after the JSON's last
// brace.
std::string padded(std::string json) {
  json.resize((json.size() + 3) / 4 * 4, ' ');
  return json;
}

void put_u32(char* at, uint32_t v) { std::memcpy(at, &v, 4); }

uint64_t put_glb_head(output_buffer& out, const mesh_writer& format, const std::string& json,
                      uint64_t bin_bytes, const char* too_large) {
  const uint64_t total = GLB_HEADER_BYTES + GLB_CHUNK_HEADER_BYTES + json.size() +
                         (bin_bytes ? GLB_CHUNK_HEADER_BYTES + bin_bytes : 0);
  // Checked before the casts to 32 bits below and before the first byte is put.
  if (total > UINT32_MAX) throw mesh_error(too_large);
  format.require_room(total);
  char head[20];
  put_u32(head, 0x46546C67);  // "glTF"
  put_u32(head + 4, 2);
  put_u32(head + 8, uint32_t(total));
  put_u32(head + 12, uint32_t(json.size()));
  put_u32(head + 16, 0x4E4F534A);  // "JSON"
  out.put(std::string_view(head, sizeof head));
  out.put(json);
  if (bin_bytes) {
    char chunk[8];
    put_u32(chunk, uint32_t(bin_bytes));
    put_u32(chunk + 4, 0x004E4942);  // "BIN\0"
    out.put(std::string_view(chunk, sizeof chunk));
  }
  // Where the BIN chunk's data starts, past both chunk headers: 428 for a JSON of 400 bytes.
  return GLB_HEADER_BYTES + 2 * GLB_CHUNK_HEADER_BYTES + json.size();
}

void glb_mesh_part::add(const solid_mesh& mesh) {
  char* vertices = vertex_region->claim(mesh.vertex_count() * GLB_VERTEX_BYTES);
  const float* p = mesh.positions.data();
  const float* n = mesh.normals.data();
  for (size_t v = 0; v < mesh.vertex_count(); ++v, vertices += GLB_VERTEX_BYTES, p += 3, n += 3) {
    // 0 - y, not -y: a zero stays +0.
    const float vertex[6] = {p[0], p[2], 0.0f - p[1], n[0], n[2], 0.0f - n[1]};
    // Only the position's three floats widen the bounds.
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], vertex[i]);
      high[i] = std::max(high[i], vertex[i]);
    }
    std::memcpy(vertices, vertex, sizeof vertex);
  }
  // The indices, based on the vertices before, a few at a time.
  constexpr size_t AT_ONCE = 256;
  uint32_t based[AT_ONCE];
  char* to = index_region->claim(mesh.index_count * sizeof(uint32_t));
  for (size_t first = 0; first < mesh.index_count; first += AT_ONCE) {
    const size_t part = std::min(AT_ONCE, mesh.index_count - first);
    for (size_t i = 0; i < part; ++i) based[i] = base + mesh.indices[first + i];
    std::memcpy(to + first * sizeof(uint32_t), based, part * sizeof(uint32_t));
  }
  // Moves on only after this solid's indices: after a first solid of 8 vertices, the next one's
  // index 0 is written as 8.
  base += uint32_t(mesh.vertex_count());
}
