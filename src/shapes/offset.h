// The off-center location: asked, echoed and added to the points alike by every
// shape.
#pragma once

#include "numbers/ext80.h"
#include "numbers/points.h"
#include "run/run_state.h"

// Asks for run.offset: X, Y and Z in the order typed.
void ask_offset();

// The three echo lines of run.offset.
void write_offset_echo();

// A point plus the offset, each sum rounded to 32 bits: what sphere and cone records get.
inline point3 shifted(const point3& p) {
  return {narrow_sum(p.x, run.offset.x), narrow_sum(p.y, run.offset.y), narrow_sum(p.z, run.offset.z)};
}

// A point plus the offset at double precision, never rounded to 32 bits: what
// polygon vertices get.
inline point3d shifted_to_double(const point3& p) {
  return {double_sum(p.x, run.offset.x), double_sum(p.y, run.offset.y), double_sum(p.z, run.offset.z)};
}
