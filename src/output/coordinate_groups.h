// The grouping of CTDS coordinate lines by blank lines.
#pragma once

#include <cstdint>

// Advances run.coords_since_break and, in the CTDS dialect, writes the blank line
// that ends a full group of run.coords_per_group coordinates.
void count_coordinate(int16_t ctds);
