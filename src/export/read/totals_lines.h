// The totals lines that end a "sphere.vo", by their labels, and the fewest bytes
// each kind of record takes: what a count read ahead of the records is held to.
#pragma once

#include <cstddef>

constexpr char SPHERES_TOTAL[] = "// TOTAL # SPHERES  = ";
constexpr char OTHERS_TOTAL[] = "// TOTAL # CONES OR POLYGONS = ";
constexpr char COORDINATES_TOTAL[] = "; TOTAL # coordinates  = ";

// Each record in its shortest spelling the reader takes, its line end included.
constexpr size_t SHORTEST_SPHERE = sizeof "sphere { center 0 0 0 radius 0 }\n" - 1;
constexpr size_t SHORTEST_CONE = sizeof "cone { base 0 0 0 base_radius 0 apex 0 0 0 apex_radius 0 }\n" - 1;
constexpr size_t SHORTEST_POLYGON =
    sizeof "polygon {\npoints 4\nvertex 0 0 0\nvertex 0 0 0\nvertex 0 0 0\nvertex 0 0 0\n}\n" - 1;
constexpr size_t SHORTEST_COORDINATE = sizeof "0 0 0 0\n" - 1;
