// The three shape generators. Each asks its questions, derives its steps, writes the
// header and its records to "sphere.vo", and returns with the file open.
#pragma once

#include <cstdint>

void make_spheres(int16_t ctds);
void make_grids(int16_t extended, int16_t ctds);
void make_spiral(int16_t ctds);
