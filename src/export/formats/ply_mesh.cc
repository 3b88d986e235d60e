// Binary little-endian PLY: a text header with the counts, every vertex
// (position, normal, colour of its kind), then every face (a count of 3 and
// three indices), both kind by kind. The counts come from a counting pass; each
// kind's vertices and faces are written side by side, each at its own place.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/files/file_region.h"
#include "export/formats/mesh_formats.h"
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

class ply_writer : public mesh_format {
 public:
  explicit ply_writer(output_buffer& out) : out_(out), writer_(out) {}

  bool needs_sizes() const override { return true; }
  // The vertices and faces of each kind are runs of their own, one kind after
  // the other, each made on a thread of its own.
  bool kinds_apart() const override { return true; }

  void check_counted(const mesh_totals& part) const override {
    if (part.vertices() > UINT32_MAX) throw mesh_error(TOO_MANY);
    require_room(VERTEX_BYTES * part.vertices() + FACE_BYTES * part.triangles());
  }

  void begin(const mesh_totals& sizes) override {
    require_little_endian();
    if (sizes.vertices() > UINT32_MAX) throw mesh_error(TOO_MANY);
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
                      (unsigned long long)sizes.vertices(), (unsigned long long)sizes.triangles());
    require_room(uint64_t(length) + VERTEX_BYTES * sizes.vertices() + FACE_BYTES * sizes.triangles());
    out_.put(std::string_view(header, size_t(length)));
    uint64_t vertices = uint64_t(length), faces = vertices + VERTEX_BYTES * sizes.vertices(), base = 0;
    for (int k = 0; k < KINDS; ++k) {
      vertices_[k] = std::make_unique<file_region>(writer_, vertices);
      faces_[k] = std::make_unique<file_region>(writer_, faces);
      base_[k] = uint32_t(base);
      vertices += VERTEX_BYTES * sizes.kind[k].vertices;
      faces += FACE_BYTES * sizes.kind[k].triangles;
      base += sizes.kind[k].vertices;
      for (int c = 0; c < 3; ++c) colour_[k][c] = srgb(KIND_COLOURS[k][c]);
    }
  }

  void solid(solid_kind kind, const solid_mesh& mesh) override {
    for (size_t v = 0; v < mesh.vertex_count(); ++v) {
      char* bytes = vertices_[kind]->claim(VERTEX_BYTES);
      std::memcpy(bytes, &mesh.positions[3 * v], 3 * sizeof(float));
      std::memcpy(bytes + 12, &mesh.normals[3 * v], 3 * sizeof(float));
      std::memcpy(bytes + 24, colour_[kind], 3);
    }
    for (size_t t = 0; t < mesh.index_count; t += 3) {
      char* bytes = faces_[kind]->claim(FACE_BYTES);
      bytes[0] = 3;
      for (int i = 0; i < 3; ++i) {
        const uint32_t index = base_[kind] + mesh.indices[t + size_t(i)];
        std::memcpy(bytes + 1 + 4 * i, &index, sizeof index);
      }
    }
    base_[kind] += uint32_t(mesh.vertex_count());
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
  std::unique_ptr<file_region> vertices_[KINDS], faces_[KINDS];
  unsigned char colour_[KINDS][3];
  uint32_t base_[KINDS] = {};  // the number of each kind's next vertex
};

}  // namespace

export_result export_ply(const vo_source& input, output_buffer& out, const export_options& options) {
  ply_writer writer(out);
  return export_mesh(input, writer, options);
}
