// The grouping of CTDS coordinate lines by blank lines.
#pragma once

#include <cstdint>

#include "output/records.h"
#include "run/run_state.h"

// Advances run.coords_since_break and, in the CTDS dialect, writes the blank line
// that ends a full group of run.coords_per_group coordinates. A group size of 0 or
// less is never reached, since the count only grows. Inline: it follows every
// sphere of SPHERES and SPIRALS.
inline void count_coordinate(int16_t ctds) {
  const int64_t count = run.coords_since_break + 1;
  if (count == run.coords_per_group && ctds == 1) {
    write_break(ctds);
    run.coords_since_break = 0;
  } else {
    run.coords_since_break = count;
  }
}
