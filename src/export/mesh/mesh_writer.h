// What every mesh format's writer is handed: the solids one at a time, kind by
// kind or in the order of the file, and the sizes beforehand if it asks.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "export/files/progress_line.h"
#include "export/mesh/geometry.h"
#include "export/mesh/tessellation.h"

enum solid_kind : int { SPHERES = 0, CONES = 1, POLYGONS = 2 };
constexpr int KINDS = 3;
constexpr const char* KIND_NAMES[KINDS] = {"spheres", "cones", "polygons"};
// The three kinds' colours, linear RGB: the POV-Ray scene's textures and every
// mesh's materials.
constexpr double KIND_COLOURS[KINDS][3] = {{0.86, 0.32, 0.22}, {0.25, 0.45, 0.80}, {0.92, 0.78, 0.36}};

struct kind_totals {
  uint64_t solids, vertices, triangles;
};

struct mesh_totals {
  kind_totals kind[KINDS];
  uint64_t merged;     // duplicate records that became no solid of their own
  uint64_t unmerged;   // records written without a look for duplicates, past the merge memory
  uint64_t left_out;   // records without volume
  uint64_t too_small;  // solids too small for the mesh's floats (fits_floats), left out
  uint64_t vertices() const { return kind[0].vertices + kind[1].vertices + kind[2].vertices; }
  uint64_t triangles() const { return kind[0].triangles + kind[1].triangles + kind[2].triangles; }
};

// A mesh that cannot be written: too large for its format.
class mesh_error : public std::runtime_error {
 public:
  explicit mesh_error(const std::string& what) : std::runtime_error(what) {}
};

// The binary formats are little-endian and their writers lay out the machine's
// own numbers: on a big-endian machine they refuse rather than write them wrong.
inline void require_little_endian() {
  const uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  if (first != 1) throw mesh_error("binary meshes are written on little-endian machines only");
}

class mesh_writer {
 public:
  virtual ~mesh_writer() = default;
  // Whether begin needs the totals, which then come from a counting pass.
  virtual bool needs_sizes() const { return false; }
  // Whether the solids come kind by kind, each kind from a pass of its own.
  virtual bool kind_by_kind() const { return false; }
  // Whether solid may be called for different kinds at once, from a thread per
  // kind (each kind's solids still in order): a format whose kinds lie apart.
  virtual bool kinds_apart() const { return false; }
  // While counting, with part of what will be written (one kind's, or the
  // first records'): throws mesh_error as soon as that alone cannot fit, so
  // that an impossible output is refused before the whole input is read.
  virtual void check_counted(const mesh_totals&) const {}
  // For a format that does not count first: whether an output of at most these
  // totals surely fits its format and its room. When it may not, the format is
  // counted first after all, and refused before it writes what cannot fit.
  virtual bool surely_fits(const mesh_totals&) const { return true; }
  // sizes: what will be written, or zeros when the format did not count.
  virtual void begin(const mesh_totals& sizes) = 0;
  virtual void begin_kind(solid_kind) {}
  virtual void solid(solid_kind kind, const solid_mesh& mesh) = 0;
  // For a format that lays out some solids itself, each from its record (an
  // instance of a unit shape): the record of every solid, in the counting pass
  // (counting) and in the writing pass, from the thread solid is called on.
  // True when the format takes this solid: in the writing pass it is then not
  // meshed and solid is not called for it; the totals count its mesh all the same.
  virtual bool take(const sphere_record&, bool /*counting*/) { return false; }
  virtual bool take(const cone_record&, bool /*counting*/) { return false; }
  virtual bool take(const plate_outline&, bool /*counting*/) { return false; }
  virtual void finish() = 0;

  // The bytes free where the output goes, for a format that knows its size
  // before it writes to refuse at once what cannot fit.
  uint64_t room = UINT64_MAX;
  void require_room(uint64_t bytes) const {
    progress_expect(bytes);
    if (bytes > room) {
      throw mesh_error("it needs " + std::to_string(bytes) + " bytes, and its file system has " +
                       std::to_string(room) + " free");
    }
  }
};
