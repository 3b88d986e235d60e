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

// A sphere record, or with ctds not 0 a CTDS coordinate line.
void write_sphere(float x, float y, float z, float r, int16_t ctds);

// A blank line, in the CTDS dialect only.
void write_break(int16_t ctds);

void write_cone(float base_x, float base_y, float base_z, float base_radius, float apex_x, float apex_y,
                float apex_z, float apex_radius);

// A four-vertex polygon; the vertices come at double precision.
void write_polygon(const point3d& first, const point3d& second, const point3d& third, const point3d& fourth);
