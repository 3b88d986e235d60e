// Binary little-endian PLY: a text header with the counts, every vertex
// (position, normal, colour of its kind), then every face (a count of 3 and
// three indices), both kind by kind. The counts come from a counting pass; each
// kind's vertices and faces are written side by side, each at its own place.
// Each distinct position of a solid is one vertex, so that its indices close it
// as mesh tools and slicers check a solid: a cone's caps take its side's rims,
// whose normal, one per vertex here, is then between the side's and the cap's.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/files/file_region.h"
#include "export/formats/mesh_outputs.h"
#include "export/mesh/mesh_export.h"

namespace {

constexpr size_t VERTEX_BYTES = 6 * sizeof(float) + 3;
constexpr size_t FACE_BYTES = 1 + 3 * sizeof(uint32_t);
constexpr const char* TOO_MANY = "more vertices than a PLY of 32-bit indices can hold";

// 8-bit sRGB of a linear colour, as mesh tools show vertex colours.
unsigned char srgb(double linear) {
  const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return (unsigned char)std::lround(255 * v);
}

// A kind's vertices here, one per distinct position of each solid.
uint64_t positions(const mesh_totals& totals, solid_kind kind) {
  const kind_totals& k = totals.kind[kind];
  return kind == CONES ? cone_positions(k.vertices, k.triangles) : k.vertices;
}

class ply_writer : public mesh_writer {
 public:
  explicit ply_writer(output_buffer& out) : out_(out), writer_(out) {}

  // The vertices written: once begun, this file's.
  uint64_t vertices() const { return positions_[0] + positions_[1] + positions_[2]; }

  bool needs_sizes() const override { return true; }
  // The vertices and faces of each kind are runs of their own, one kind after
  // the other, each made on a thread of its own.
  bool kinds_apart() const override { return true; }

  void check_counted(const mesh_totals& part) const override {
    const uint64_t vertices = positions(part, SPHERES) + positions(part, CONES) + positions(part, POLYGONS);
    if (vertices > UINT32_MAX) throw mesh_error(TOO_MANY);
    require_room(VERTEX_BYTES * vertices + FACE_BYTES * part.triangles());
  }

  void begin(const mesh_totals& sizes) override {
    require_little_endian();
    for (int k = 0; k < KINDS; ++k) positions_[k] = positions(sizes, solid_kind(k));
    if (vertices() > UINT32_MAX) throw mesh_error(TOO_MANY);
    char header[1024];
    const int length =
        std::snprintf(header, sizeof header,
                      "ply\n"
                      "format binary_little_endian 1.0\n"
                      "comment orbiform-export: z is the polar axis, units those of sphere.vo\n"
                      "element vertex %llu\n"
                      "property float x\nproperty float y\nproperty float z\n"
                      "property float nx\nproperty float ny\nproperty float nz\n"
                      "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                      "element face %llu\n"
                      "property list uchar uint vertex_indices\n"
                      "end_header\n",
                      (unsigned long long)vertices(), (unsigned long long)sizes.triangles());
    require_room(uint64_t(length) + VERTEX_BYTES * vertices() + FACE_BYTES * sizes.triangles());
    out_.put(std::string_view(header, size_t(length)));
    uint64_t vertices = uint64_t(length), faces = vertices + VERTEX_BYTES * this->vertices(), base = 0;
    for (int k = 0; k < KINDS; ++k) {
      vertices_[k] = std::make_unique<file_region>(writer_, vertices);
      faces_[k] = std::make_unique<file_region>(writer_, faces);
      base_[k] = uint32_t(base);
      vertices += VERTEX_BYTES * positions_[k];
      faces += FACE_BYTES * sizes.kind[k].triangles;
      base += positions_[k];
      for (int c = 0; c < 3; ++c) colour_[k][c] = srgb(KIND_COLOURS[k][c]);
    }
  }

  void solid(solid_kind kind, const solid_mesh& mesh) override {
    const vertex_sharing& sharing = *mesh.sharing;
    // A position's normal: the sum of its vertices' normals, made of unit length.
    std::vector<double>& sum = normal_sums_[kind];
    sum.assign(3 * size_t(sharing.positions), 0.0);
    std::vector<uint32_t>& uses = uses_[kind];
    uses.assign(sharing.positions, 0);
    for (size_t v = 0; v < mesh.vertex_count(); ++v) {
      const uint32_t p = sharing.position_of[v];
      ++uses[p];
      for (size_t i = 0; i < 3; ++i) sum[3 * p + i] += double(mesh.normals[3 * v + i]);
    }
    uint32_t next = 0;
    for (size_t v = 0; v < mesh.vertex_count() && next < sharing.positions; ++v) {
      if (sharing.position_of[v] != next) continue;
      float normal[3];
      if (uses[next] == 1) {
        std::memcpy(normal, &mesh.normals[3 * v], sizeof normal);
      } else {
        const double* n = &sum[3 * size_t(next)];
        const double k = 1 / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (size_t i = 0; i < 3; ++i) normal[i] = mesh_float(n[i] * k);
      }
      ++next;
      char* bytes = vertices_[kind]->claim(VERTEX_BYTES);
      std::memcpy(bytes, &mesh.positions[3 * v], 3 * sizeof(float));
      std::memcpy(bytes + 12, normal, sizeof normal);
      std::memcpy(bytes + 24, colour_[kind], 3);
    }
    for (size_t t = 0; t < mesh.index_count; t += 3) {
      char* bytes = faces_[kind]->claim(FACE_BYTES);
      bytes[0] = 3;
      for (int i = 0; i < 3; ++i) {
        const uint32_t index = base_[kind] + sharing.position_of[mesh.indices[t + size_t(i)]];
        std::memcpy(bytes + 1 + 4 * i, &index, sizeof index);
      }
    }
    base_[kind] += sharing.positions;
  }

  void finish() override {
    for (int k = 0; k < KINDS; ++k) {
      vertices_[k]->flush();
      faces_[k]->flush();
    }
    writer_.drain();
  }

 private:
  output_buffer& out_;
  background_writer writer_;
  uint64_t positions_[KINDS] = {};  // each kind's vertices
  std::vector<double> normal_sums_[KINDS];
  std::vector<uint32_t> uses_[KINDS];
  std::unique_ptr<file_region> vertices_[KINDS], faces_[KINDS];
  unsigned char colour_[KINDS][3];
  uint32_t base_[KINDS] = {};  // the number of each kind's next vertex
};

}  // namespace

export_result export_ply(const vo_source& input, output_buffer& out, const export_options& options) {
  ply_writer writer(out);
  export_result result = export_mesh(input, writer, options);
  // The vertices this file holds, one per distinct position of a solid.
  result.summary =
      std::to_string(writer.vertices()) + result.summary.substr(result.summary.find(" vertices"));
  return result;
}
