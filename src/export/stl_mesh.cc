// Binary STL: an 80-byte header, the number of facets, then 50 bytes per facet
// (its normal, its three corners, a zero attribute), all little-endian. The
// count is filled in at the end, so the mesh is written in one pass.
#include <cmath>
#include <cstring>

#include "export/file_region.h"
#include "export/mesh_export.h"
#include "export/mesh_formats.h"

namespace {

// Not "solid ...": readers take a file that begins so for ASCII STL.
const char HEADER[] = "binary STL from orbiform-export: z is the polar axis, units those of sphere.vo";
static_assert(sizeof HEADER <= 80, "the header is 80 bytes");

class stl_writer : public mesh_format {
 public:
  explicit stl_writer(output_buffer& out) : out_(out), writer_(out), facets_(writer_, 84) {}

  void begin(const mesh_totals&) override {
    char header[84] = {};
    std::memset(header, ' ', 80);
    std::memcpy(header, HEADER, sizeof HEADER - 1);
    out_.put(std::string_view(header, sizeof header));
  }

  void solid(solid_kind, const solid_mesh& mesh) override {
    for (size_t t = 0; t < mesh.index_count; t += 3) {
      float facet[12];
      for (int corner = 0; corner < 3; ++corner) {
        std::memcpy(&facet[3 + 3 * corner], &mesh.positions[3 * size_t(mesh.indices[t + size_t(corner)])],
                    3 * sizeof(float));
      }
      const double ax = facet[6] - facet[3], ay = facet[7] - facet[4], az = facet[8] - facet[5];
      const double bx = facet[9] - facet[3], by = facet[10] - facet[4], bz = facet[11] - facet[5];
      const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
      const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
      const double k = n > 0 ? 1 / n : 0;
      facet[0] = float(nx * k);
      facet[1] = float(ny * k);
      facet[2] = float(nz * k);
      char* bytes = facets_.claim(50);
      std::memcpy(bytes, facet, sizeof facet);
      bytes[48] = bytes[49] = 0;
    }
    count_ += mesh.triangle_count();
  }

  void finish() override {
    if (count_ > UINT32_MAX) throw mesh_error("more facets than a binary STL can count");
    facets_.flush();
    writer_.drain();
    const uint32_t count = uint32_t(count_);
    out_.put_at(80, reinterpret_cast<const char*>(&count), sizeof count);
  }

 private:
  output_buffer& out_;
  background_writer writer_;
  file_region facets_;
  uint64_t count_ = 0;
};

}  // namespace

export_result export_stl(const vo_source& input, output_buffer& out, const export_options& options) {
  stl_writer writer(out);
  return export_mesh(input, writer, options);
}
