// The sines and cosines of a range of angles index × step that a shape visits again
// and again (SPHERES' ring positions on every ring, GRIDS' columns on every row),
// computed once per run. The same double angle gives the same bits, and a finite
// angle raises no floating-point exception, so the records and the floating-point
// stop are those of computing them each time.
#pragma once

#include "numbers/sine_cosine.h"

// A 16-bit index times a 32-bit step; the product is exact in a double.
inline double angle(int index, float step) { return double(index) * double(step); }

struct angle_sines {
  double sin, cos;
};

// The sine and cosine of one angle, correctly rounded, so that every machine
// computes the same.
inline angle_sines sines_of(double phi) {
  angle_sines s;
  sine_cosine(phi, &s.sin, &s.cos);
  return s;
}

// Room for every index of a 16-bit range and one more (GRIDS' column + 1).
constexpr int ANGLE_TABLE_SIZE = 65537;

struct angle_table {
  int first;  // the index of at[0]
  angle_sines at[ANGLE_TABLE_SIZE];
};

// Fills table for the indices first to last inclusive (at most ANGLE_TABLE_SIZE of
// them), angle(index, step) each. Only the entries filled are ever touched, so a
// small run keeps its memory small.
inline void fill_angle_table(angle_table& table, int first, int last, float step) {
  table.first = first;
  for (int index = first; index <= last; ++index) {
    table.at[index - first] = sines_of(angle(index, step));
  }
}

inline const angle_sines& angle_at(const angle_table& table, int index) {
  return table.at[index - table.first];
}
