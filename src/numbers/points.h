// The points of the run: the generators compute them, the record writer prints them.
#pragma once

// A stored point: three 32-bit floats, as spheres and cones receive them.
struct point3 {
  float x, y, z;
};

// A polygon vertex: the sums at double precision, never rounded to 32 bits.
struct point3d {
  double x, y, z;
};
