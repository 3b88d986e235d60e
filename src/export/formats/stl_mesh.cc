// Binary STL: an 80-byte header, the number of facets, then 50 bytes per facet
// (its normal, its three corners, a zero attribute), all little-endian. The
// count is filled in at the end, so the mesh is written in one pass.
#include <cmath>
#include <cstring>

#include "export/files/file_region.h"
#include "export/formats/mesh_outputs.h"
#include "export/mesh/mesh_export.h"

namespace {

// Not "solid ...": readers take a file that begins so for ASCII STL.
const char HEADER[] = "binary STL from orbiform-export: z is the polar axis, units those of sphere.vo";
static_assert(sizeof HEADER <= 80, "the header is 80 bytes");

constexpr const char* TOO_MANY = "more facets than a binary STL can count";

// The unit normal of the facet a b c at to, on the side it winds about (0 where
// it has no area, and +0 for every zero, so that facets matched by their bits
// meet), and the length of the cross product of its edges, in T arithmetic.
// Floats serve where that length is a normal float: a slicer needs the
// direction, not more digits, and this is most of the work. A much smaller or
// larger facet's products leave the float range, and double arithmetic keeps them.
template <typename T>
T unit_normal(const float* a, const float* b, const float* c, float* to) {
  const T ux = T(b[0]) - T(a[0]), uy = T(b[1]) - T(a[1]), uz = T(b[2]) - T(a[2]);
  const T vx = T(c[0]) - T(a[0]), vy = T(c[1]) - T(a[1]), vz = T(c[2]) - T(a[2]);
  const T nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const T n = std::sqrt(nx * nx + ny * ny + nz * nz);
  const T k = n > 0 ? 1 / n : 0;
  to[0] = mesh_float(double(nx * k));
  to[1] = mesh_float(double(ny * k));
  to[2] = mesh_float(double(nz * k));
  return n;
}

class stl_writer : public mesh_writer {
 public:
  explicit stl_writer(output_buffer& out) : out_(out), writer_(out), facets_(writer_, 84) {}

  void check_counted(const mesh_totals& part) const override {
    if (part.triangles() > UINT32_MAX) throw mesh_error(TOO_MANY);
    require_room(84 + 50 * part.triangles());
  }
  bool surely_fits(const mesh_totals& most) const override {
    return most.triangles() <= UINT32_MAX && 84 + 50 * most.triangles() <= room;
  }

  // sizes: zeros, or the counted totals where the output might not have fit.
  void begin(const mesh_totals& sizes) override {
    require_little_endian();
    check_counted(sizes);
    char header[84] = {};
    std::memset(header, ' ', 80);
    std::memcpy(header, HEADER, sizeof HEADER - 1);
    out_.put(std::string_view(header, sizeof header));
  }

  // Each facet's normal from its corners as written.
  void solid(solid_kind, const solid_mesh& mesh) override {
    // Refused as soon as it would pass the count, not after the rest is written.
    if (count_ + mesh.triangle_count() > UINT32_MAX) throw mesh_error(TOO_MANY);
    const float* p = mesh.positions.data();
    for (size_t t = 0; t < mesh.index_count; t += 3) {
      float facet[12];
      const float* a = p + 3 * size_t(mesh.indices[t]);
      const float* b = p + 3 * size_t(mesh.indices[t + 1]);
      const float* c = p + 3 * size_t(mesh.indices[t + 2]);
      const float n = unit_normal<float>(a, b, c, facet);
      if (!(n >= 0x1p-60f && n <= 0x1p60f)) unit_normal<double>(a, b, c, facet);
      std::memcpy(facet + 3, a, 3 * sizeof(float));
      std::memcpy(facet + 6, b, 3 * sizeof(float));
      std::memcpy(facet + 9, c, 3 * sizeof(float));
      char* bytes = facets_.claim(50);
      std::memcpy(bytes, facet, sizeof facet);
      bytes[48] = bytes[49] = 0;
    }
    count_ += mesh.triangle_count();
  }

  void finish() override {
    if (count_ > UINT32_MAX) throw mesh_error(TOO_MANY);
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
