// GRIDS: the cells of a latitude-longitude lattice, row by row, as grid bars (a
// sphere at each corner, a cone along each edge) or as plates (one polygon).
#include <cmath>
#include <utility>

#include "numbers/ext80.h"
#include "output/fp_stop.h"
#include "output/output_file.h"
#include "output/records.h"
#include "run/console.h"
#include "run/prompts.h"
#include "run/run_state.h"
#include "shapes/angle_table.h"
#include "shapes/offset.h"
#include "shapes/shapes.h"

namespace {

// A lattice point as a cell's corner: the point and, for plates, the point plus
// the offset at double precision as polygon vertices take it. Spheres and cones
// add the offset at each record, so that a sum that raises a floating-point stop
// stops the run at the record it belongs to; a plate's four sums all come before
// its one record.
struct grid_corner {
  point3 point;
  point3d vertex;
};

[[gnu::always_inline]] inline void set_corner(grid_corner& corner, float ring_radius, float z,
                                              const angle_sines& phi, bool plates) {
  corner.point = {narrow_product(phi.cos, ring_radius), narrow_product(phi.sin, ring_radius), z};
  if (plates) corner.vertex = shifted_to_double(corner.point);
}

struct grid_cell {
  grid_corner a, b, c, d;  // A (i, j), B (i + 1, j + 1), C (i, j + 1), D (i + 1, j)
};

void write_corner_sphere(const grid_corner& corner, float radius, int16_t ctds) {
  const point3 p = shifted(corner.point);
  write_sphere(p.x, p.y, p.z, radius, ctds);
}

void write_edge(const grid_corner& base, const grid_corner& apex, float radius) {
  const point3 b = shifted(base.point);
  const point3 a = shifted(apex.point);
  write_cone(b.x, b.y, b.z, radius, a.x, a.y, a.z, radius);
}

// Spheres in the order A, B, C, D; cones along the border A, D, B, C.
void write_bars(const grid_cell& cell, float intersection_radius, float connector_radius, int16_t ctds) {
  if (intersection_radius > 0) {
    write_corner_sphere(cell.a, intersection_radius, ctds);
    write_break(ctds);
    write_corner_sphere(cell.b, intersection_radius, ctds);
    write_break(ctds);
    write_corner_sphere(cell.c, intersection_radius, ctds);
    write_break(ctds);
    write_corner_sphere(cell.d, intersection_radius, ctds);
    write_break(ctds);
  }
  // A CTDS cell closes its outline with A again.
  if (ctds != 0) write_corner_sphere(cell.a, intersection_radius, ctds);
  if (connector_radius > 0) {
    write_edge(cell.a, cell.d, connector_radius);
    write_edge(cell.d, cell.b, connector_radius);
    write_edge(cell.b, cell.c, connector_radius);
    write_edge(cell.c, cell.a, connector_radius);
  }
  if (intersection_radius > 0) run.sphere_count += 4;
  if (connector_radius > 0) run.cone_polygon_count += 4;
}

void write_plate(const grid_cell& cell) {
  write_polygon(cell.a.vertex, cell.d.vertex, cell.b.vertex, cell.c.vertex);
  run.cone_polygon_count += 1;
}

// The longitudes of the columns, the same on every row.
angle_table column_angles;

}  // namespace

void make_grids(int16_t extended, int16_t ctds) {
  int16_t vertical_divisions = 0;
  int16_t vertical_start = 0;
  int16_t vertical_end = 0;
  int16_t horizontal_divisions = 0;
  int16_t horizontal_start = 0;
  int16_t horizontal_end = 0;
  float intersection_radius = 0;
  float connector_radius = 0;
  float final_radius = 0;
  char look = 0;

  // Without the extended options an axis runs from 0 to its count; a negative count
  // leaves it empty, as a negative count writes nothing in the other shapes.
  console_write("\n\n\n        -=< GRIDS >=-\n");
  ask_int("\nEnter number of vertical disections\n", &vertical_divisions);
  if (extended != 0) {
    ask_int("\nEnter starting vertical disection\n", &vertical_start);
    ask_int("\nEnter ending vertical disection\n", &vertical_end);
    if (vertical_start > vertical_end) std::swap(vertical_start, vertical_end);
  } else if (vertical_divisions > 0) {
    vertical_end = vertical_divisions;
  }
  ask_int("\nEnter number of horizontal disections\n", &horizontal_divisions);
  if (extended != 0) {
    ask_int("\nEnter starting horizontal disection\n", &horizontal_start);
    ask_int("\nEnter ending horizontal disection\n", &horizontal_end);
    if (horizontal_start > horizontal_end) std::swap(horizontal_start, horizontal_end);
  } else if (horizontal_divisions > 0) {
    horizontal_end = horizontal_divisions;
  }
  ask_float("\nEnter Radius of the intersection spheres\n", &intersection_radius);
  if (ctds == 0) ask_float("\nEnter Radius of the connector bars\n", &connector_radius);
  ask_float("\nEnter Radius of the final sphere\n", &final_radius);
  ask_offset();
  look = ctds == 0 ? ask_choice("\nDo you want Grids or Plates (G or P)\n", "GgPp") : 'g';
  const bool plates = look == 'P' || look == 'p';

  // The file, written under the floating-point watch (output/fp_stop.h).
  write_with_fp_stop([&] {
    const float lat_step = narrow(ext80(PI_F) / horizontal_divisions);
    const float lon_step = narrow(ext80(2.0f) * PI_F / vertical_divisions);

    open_output(ctds);
    run.echo_lead = ctds != 0 ? ';' : ' ';
    write_echo_line("\n%c                        SPHERE TYPE = GRIDS");
    write_echo_line("\n%c                VERTICAL DISECTIONS = %d", vertical_divisions);
    if (extended != 0) {
      write_echo_line("\n%c        STARTING VERTICAL DISECTION = %d", vertical_start);
      write_echo_line("\n%c          ENDING VERTICAL DISECTION = %d", vertical_end);
    }
    write_echo_line("\n%c              HORIZONTAL DISECTIONS = %d", horizontal_divisions);
    if (extended != 0) {
      write_echo_line("\n%c      STARTING HORIZONTAL DISECTION = %d", horizontal_start);
      write_echo_line("\n%c        ENDING HORIZONTAL DISECTION = %d", horizontal_end);
    }
    write_offset_echo();
    write_echo_line("\n%c     RADIUS OF INTERSECTION SPHERES = % 8.3f", double(intersection_radius));
    write_echo_line("\n%c          RADIUS OF CONNECTOR CONES = % 8.3f", double(connector_radius));
    write_echo_line("\n%c                TOTAL SPHERE RADIUS = % 8.3f", double(final_radius));
    write_echo_line(plates ? "\n%c                        OUTPUT LOOK = PLATES "
                           : "\n%c                        OUTPUT LOOK = GRIDS ");
    close_echo_block();

    // Start never lies above end here, so the walk from start to end never wraps.
    fill_angle_table(column_angles, vertical_start, vertical_end, lon_step);
    for (int row = horizontal_start; row != horizontal_end; ++row) {
      const angle_sines theta0 = sines_of(angle(row, lat_step));
      const angle_sines theta1 = sines_of(angle(row + 1, lat_step));
      const float rho0 = narrow_product(theta0.sin, final_radius);
      const float z0 = narrow_product(theta0.cos, final_radius);
      const float rho1 = narrow_product(theta1.sin, final_radius);
      const float z1 = narrow_product(theta1.cos, final_radius);
      run.cur.z = z0;
      grid_cell cell{};
      for (int column = vertical_start; column != vertical_end; ++column) {
        // A cell's left edge, A and D, is the right edge, C and B, of the cell before
        // it: the same formulas of the same column.
        if (column == vertical_start) {
          const angle_sines& phi0 = angle_at(column_angles, column);
          set_corner(cell.c, rho0, z0, phi0, plates);
          set_corner(cell.b, rho1, z1, phi0, plates);
        }
        const angle_sines& phi1 = angle_at(column_angles, column + 1);
        cell.a = cell.c;
        cell.d = cell.b;
        set_corner(cell.b, rho1, z1, phi1, plates);
        set_corner(cell.c, rho0, z0, phi1, plates);
        run.cur = cell.a.point;
        if (plates) {
          write_plate(cell);
        } else {
          write_bars(cell, intersection_radius, connector_radius, ctds);
        }
      }
    }
  });
}
