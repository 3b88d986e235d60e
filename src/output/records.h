// The records of "sphere.vo". They write and do not count: the generators count.
// Each record that carries computed numbers first lets the floating-point stop
// decide, so a record whose computation failed is never written.
//
// Line ends, for the whole file: every text carries its line end in front of it,
// and every line end is the two bytes CR LF. The records are laid out in place in
// the output buffer and write "\r\n" themselves; the header, the echo lines and
// the totals are C texts with "\n" and go through write_output_text, which writes
// each "\n" as CR LF.
#pragma once

#include <cstdint>

#include "numbers/points.h"

// The place where the writer keeps the text of a point (output/kept_fields.h),
// given by the generator: the point's position in its shape (a ring position, a
// spiral step, a lattice row and column), so that a point the shape writes again
// comes back to its text, and the points of a row lie in order. A place only
// holds text: it is copied when the place holds the very bits of the point, and
// any place is right for any point.
using point_place = int;

// A sphere record, or with ctds not 0 a CTDS coordinate line.
void write_sphere(float x, float y, float z, float r, int16_t ctds, point_place centre);

// A blank line, in the CTDS dialect only.
void write_break(int16_t ctds);

void write_cone(float base_x, float base_y, float base_z, float base_radius, float apex_x, float apex_y,
                float apex_z, float apex_radius, point_place base, point_place apex);

// A four-vertex polygon; the vertices come at double precision.
void write_polygon(const point3d& first, const point3d& second, const point3d& third, const point3d& fourth,
                   const point_place (&places)[4]);
