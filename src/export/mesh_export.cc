// The passes over the input: a counting pass for the formats that need their
// sizes first, then one writing pass, or one per kind.
#include "export/mesh_export.h"

#include <cmath>
#include <cstring>

#include "export/geometry.h"
#include "export/record_set.h"
#include "export/vo_reader.h"

namespace {

static_assert(sizeof(sphere_record) == 4 * sizeof(uint64_t), "a sphere's key is its four numbers");
static_assert(sizeof(cone_record) == 8 * sizeof(uint64_t), "a cone's key is its eight numbers");
static_assert(sizeof(polygon_record) == 12 * sizeof(uint64_t), "a plate's key is its twelve numbers");

class solid_feed : public record_sink {
 public:
  solid_feed(const mesh_options& options, mesh_format& format)
      : options_(options), format_(format), unit_(make_unit_solids(options.resolution)) {}

  // A pass over the records of one kind, or of all (kind < 0), counting or writing.
  void start_pass(int kind, bool counting) {
    kind_ = kind;
    counting_ = counting;
    totals_ = mesh_totals{};
    for (record_set& set : seen_) set.clear();
  }
  const mesh_totals& totals() const { return totals_; }

  void sphere(const sphere_record& s) override {
    if (!wanted(SPHERES)) return;
    if (!is_solid(s)) return left_out();
    if (!first_time(SPHERES, &s)) return;
    add(SPHERES, sphere_size(unit_), [&] { place_sphere(unit_, s, options_.scale, mesh_); });
  }

  void cone(const cone_record& c) override {
    if (!wanted(CONES)) return;
    if (!is_solid(c)) return left_out();
    if (!first_time(CONES, &c)) return;
    add(CONES, cone_size(unit_, c), [&] { place_cone(unit_, c, options_.scale, mesh_); });
  }

  void polygon(const polygon_record& p) override {
    if (!wanted(POLYGONS)) return;
    const std::vector<vec3> corners = plate_corners(p);
    if (corners.size() < 3) return left_out();
    if (!first_time(POLYGONS, &p)) return;
    add(POLYGONS, plate_size(corners.size()),
        [&] { place_plate(corners.data(), corners.size(), options_.scale, mesh_); });
  }

 private:
  bool wanted(solid_kind kind) const { return kind_ < 0 || kind_ == kind; }
  void left_out() { ++totals_.left_out; }

  template <typename Record>
  bool first_time(solid_kind kind, const Record* record) {
    if (options_.keep_duplicates) return true;
    uint64_t key[sizeof(Record) / sizeof(uint64_t)];
    std::memcpy(key, record, sizeof key);
    if (seen_[kind].insert(key)) return true;
    ++totals_.merged;
    return false;
  }

  template <typename Place>
  void add(solid_kind kind, mesh_size size, Place place) {
    kind_totals& totals = totals_.kind[kind];
    ++totals.solids;
    totals.vertices += size.vertices;
    totals.triangles += size.triangles;
    if (counting_) return;
    place();
    for (float f : mesh_.positions) {
      if (!std::isfinite(f)) throw mesh_error("a coordinate is too large for the mesh's 32-bit floats");
    }
    format_.solid(kind, mesh_);
  }

  const mesh_options& options_;
  mesh_format& format_;
  const unit_solids unit_;
  record_set seen_[KINDS] = {record_set(4), record_set(8), record_set(12)};
  solid_mesh mesh_;
  mesh_totals totals_{};
  int kind_ = -1;
  bool counting_ = false;
};

void add_to(mesh_totals& sum, const mesh_totals& part) {
  for (int k = 0; k < KINDS; ++k) {
    sum.kind[k].solids += part.kind[k].solids;
    sum.kind[k].vertices += part.kind[k].vertices;
    sum.kind[k].triangles += part.kind[k].triangles;
  }
  sum.merged += part.merged;
  sum.left_out += part.left_out;
}

}  // namespace

mesh_totals export_mesh(const char* input, mesh_format& format, const mesh_options& options) {
  solid_feed feed(options, format);
  mesh_totals sizes{};
  if (format.needs_sizes()) {
    feed.start_pass(-1, true);
    read_vo(input, feed);
    sizes = feed.totals();
  }
  format.begin(sizes);
  mesh_totals written{};
  if (format.kind_by_kind()) {
    for (int kind = 0; kind < KINDS; ++kind) {
      format.begin_kind(solid_kind(kind));
      feed.start_pass(kind, false);
      read_vo(input, feed);
      add_to(written, feed.totals());
    }
  } else {
    feed.start_pass(-1, false);
    read_vo(input, feed);
    written = feed.totals();
  }
  if (format.needs_sizes() && std::memcmp(&written.kind, &sizes.kind, sizeof sizes.kind) != 0) {
    throw mesh_error("the input changed while it was read");
  }
  format.finish(written);
  return written;
}
