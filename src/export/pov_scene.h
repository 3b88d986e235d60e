// The POV-Ray 3.7 scene of a "sphere.vo".
#pragma once

#include <cstddef>
#include <ostream>

#include "export/vo_file.h"

struct pov_counts {
  size_t spheres, cones, polygons, skipped;
};

// Writes a complete scene: one object per record (CTDS coordinates as spheres,
// plates as a mesh of one or two triangles), a
// texture declared per kind for restyling, and a camera and light placed from the
// bounding box so that the whole shape is in view. The tool's z axis, the polar
// axis, is POV-Ray's y axis (up); swapping the two keeps the shape unmirrored in
// POV-Ray's left-handed space.
pov_counts write_pov(const vo_file& file, std::ostream& out);
