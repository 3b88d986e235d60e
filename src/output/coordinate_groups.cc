// A blank line after every coords_per_group-th coordinate line; a group size of 0
// or less is never reached, since the count only grows.
#include "output/coordinate_groups.h"

#include "output/records.h"
#include "run/run_state.h"

void count_coordinate(int16_t ctds) {
  const int64_t count = run.coords_since_break + 1;
  if (count == run.coords_per_group && ctds == 1) {
    write_break(ctds);
    run.coords_since_break = 0;
  } else {
    run.coords_since_break = count;
  }
}
