// The one run-wide record: the command-line flags, the open output file, the
// counters, the current point, the offset and the shared console line.
#pragma once

#include <cstdint>

#include "numbers/points.h"

struct output_stream;

// Single-precision pi (0x40490FDB), slightly larger than pi; every angle step is
// formed from it.
constexpr float PI_F = 3.14159274f;

struct run_state {
  int16_t ctds;      // 1: the CTDS dialect
  int16_t extended;  // 1: the extended options
  output_stream* out_file;
  char echo_lead;  // ';' in the CTDS dialect, ' ' in the scene dialect
  // The file speaks of 16-bit counts, but these are kept wider so that the totals,
  // the cone test and the CTDS grouping of runs past 32767 records stay true.
  int64_t sphere_count;
  int64_t cone_polygon_count;
  int64_t coords_since_break;
  int16_t coords_per_group;
  point3 cur;     // the current point, without the offset
  point3 offset;  // the off-center location, added to every point written
  char input_line[130];
};

// Zero at the start of the run.
extern run_state run;
