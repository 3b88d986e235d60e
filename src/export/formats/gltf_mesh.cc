// glTF 2.0 binary (.glb): a 12-byte header, a JSON chunk and a BIN chunk. Each
// kind present is a node, a mesh of one triangle primitive and a material;
// its vertices (position and normal interleaved) and its indices are two
// regions of the BIN chunk. The counting pass fixes every region's offset, so
// the regions are written side by side as the solids come; the JSON, whose
// POSITION bounds are known only at the end, is written with fixed-width
// numbers first and again, equally long, at the end.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/files/file_region.h"
#include "export/formats/gltf_parts.h"
#include "export/formats/mesh_outputs.h"
#include "export/mesh/mesh_export.h"

namespace {

constexpr size_t VERTEX_BYTES = GLB_VERTEX_BYTES;
constexpr const char* TOO_LARGE =
    "the mesh is larger than the 4 GiB a .glb can hold: --instances makes its spheres and cylinders "
    "instances of one unit solid, and a lower --resolution makes fewer triangles";

struct kind_layout {
  bool present;
  uint64_t vertices, indices;            // counts
  uint64_t vertex_offset, index_offset;  // in the BIN chunk
  float low[3], high[3];
};

// The JSON of the layout, in the same length whatever the bounds hold.
std::string json_of(const kind_layout* kinds, uint64_t bin_bytes) {
  std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"orbiform-export\"},\"scene\":0,"
      "\"scenes\":[{\"name\":\"orbiform\"";
  int present = 0;
  for (int k = 0; k < KINDS; ++k) present += kinds[k].present;
  if (present == 0) return padded(json + "}]}");
  std::string nodes, meshes, materials, accessors, views;
  int n = 0;
  for (int k = 0; k < KINDS; ++k) {
    const kind_layout& kind = kinds[k];
    if (!kind.present) continue;
    const char* comma = n ? "," : "";
    append(nodes, "%s{\"name\":\"%s\",\"mesh\":%d}", comma, KIND_NAMES[k], n);
    append(meshes,
           "%s{\"name\":\"%s\",\"primitives\":[{\"attributes\":{\"POSITION\":%d,\"NORMAL\":%d},"
           "\"indices\":%d,\"material\":%d,\"mode\":4}]}",
           comma, KIND_NAMES[k], 3 * n, 3 * n + 1, 3 * n + 2, n);
    append_material(materials, comma, solid_kind(k));
    append(accessors,
           "%s{\"bufferView\":%d,\"componentType\":5126,\"count\":%llu,\"type\":\"VEC3\",\"min\":[", comma,
           2 * n, (unsigned long long)kind.vertices);
    append_bound(accessors, kind.low);
    accessors += "],\"max\":[";
    append_bound(accessors, kind.high);
    append(accessors,
           "]},{\"bufferView\":%d,\"byteOffset\":12,\"componentType\":5126,\"count\":%llu,\"type\":\"VEC3\"},"
           "{\"bufferView\":%d,\"componentType\":5125,\"count\":%llu,\"type\":\"SCALAR\"}",
           2 * n, (unsigned long long)kind.vertices, 2 * n + 1, (unsigned long long)kind.indices);
    append(views,
           "%s{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%llu,\"byteStride\":24,\"target\":34962},"
           "{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%llu,\"target\":34963}",
           comma, (unsigned long long)kind.vertex_offset, (unsigned long long)kind.vertices * VERTEX_BYTES,
           (unsigned long long)kind.index_offset, (unsigned long long)kind.indices * 4);
    ++n;
  }
  json += ",\"nodes\":[";
  for (int i = 0; i < n; ++i) append(json, "%s%d", i ? "," : "", i);
  json += "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshes + "],\"materials\":[" + materials +
          "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views + "],";
  append(json, "\"buffers\":[{\"byteLength\":%llu}]}", (unsigned long long)bin_bytes);
  return padded(json);
}

class glb_writer : public mesh_writer {
 public:
  explicit glb_writer(output_buffer& out) : out_(out), writer_(out) {}

  bool needs_sizes() const override { return true; }
  // Each kind has its own regions, bounds and vertex count.
  bool kinds_apart() const override { return true; }

  void check_counted(const mesh_totals& part) const override {
    const uint64_t bin = part.vertices() * VERTEX_BYTES + part.triangles() * 3 * 4;
    if (bin > UINT32_MAX) throw mesh_error(TOO_LARGE);
    require_room(bin);
  }

  void begin(const mesh_totals& sizes) override {
    require_little_endian();
    uint64_t bin = 0;
    for (int k = 0; k < KINDS; ++k) {
      kind_layout& kind = kinds_[k];
      kind.present = sizes.kind[k].solids > 0;
      kind.vertices = sizes.kind[k].vertices;
      kind.indices = 3 * sizes.kind[k].triangles;
      kind.vertex_offset = bin;
      bin += kind.vertices * VERTEX_BYTES;  // a multiple of 4, as is every region
      kind.index_offset = bin;
      bin += kind.indices * 4;
      for (int i = 0; i < 3; ++i) {
        kind.low[i] = FLT_MAX;
        kind.high[i] = -FLT_MAX;
      }
    }
    bin_bytes_ = bin;
    const std::string json = json_of(kinds_, bin_bytes_);
    json_bytes_ = json.size();
    const uint64_t bin_start = put_glb_head(out_, *this, json, bin_bytes_, TOO_LARGE);
    for (int k = 0; k < KINDS; ++k) {
      parts_[k].vertex_region = std::make_unique<file_region>(writer_, bin_start + kinds_[k].vertex_offset);
      parts_[k].index_region = std::make_unique<file_region>(writer_, bin_start + kinds_[k].index_offset);
    }
  }

  void solid(solid_kind k, const solid_mesh& mesh) override { parts_[k].add(mesh); }

  void finish() override {
    for (int k = 0; k < KINDS; ++k) {
      parts_[k].flush();
      std::copy(parts_[k].low, parts_[k].low + 3, kinds_[k].low);
      std::copy(parts_[k].high, parts_[k].high + 3, kinds_[k].high);
    }
    writer_.drain();
    const std::string json = json_of(kinds_, bin_bytes_);
    if (json.size() != json_bytes_) throw mesh_error("the glTF JSON changed its length");
    out_.put_at(20, json.data(), json.size());
  }

 private:
  output_buffer& out_;
  background_writer writer_;
  kind_layout kinds_[KINDS] = {};
  uint64_t bin_bytes_ = 0, json_bytes_ = 0;
  glb_mesh_part parts_[KINDS];
};

}  // namespace

export_result export_glb(const vo_source& input, output_buffer& out, const export_options& options) {
  if (options.instances) return export_glb_instances(input, out, options);
  glb_writer writer(out);
  return export_mesh(input, writer, options);
}
