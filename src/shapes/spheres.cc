// SPHERES: spheres of one radius on a latitude-longitude lattice, both angles over
// a whole turn, joined ring by ring with cones in the smooth look.

#include "numbers/ext80.h"
#include "output/coordinate_groups.h"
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

// The longitudes of a ring's positions, the same on every ring.
angle_table ring_positions;

}  // namespace

void make_spheres(int16_t ctds) {
  int16_t horizontal_count = 0;
  int16_t vertical_count = 0;
  float individual_radius = 0;
  float final_radius = 0;
  char look = 0;

  console_write("\n\n\n        -=< SPHERES >=-\n");
  ask_int("\nEnter number of horizontal spheres\n", &horizontal_count);
  ask_int("\nEnter number of vertical spheres\n", &vertical_count);
  ask_float("\nEnter Radius of each individual sphere\n", &individual_radius);
  ask_float("\nEnter Radius of the final sphere\n", &final_radius);
  ask_offset();
  if (ctds == 0) {
    look = ask_choice("\nDo you want Beaded or Smooth (B or S)\n", "BSbs");
  } else {
    ask_int("\nHow many coordinates generated befor leaving a blank line\n", &run.coords_per_group);
    look = 'B';
  }
  const bool smooth = look == 'S' || look == 's';

  // The file, written under the floating-point watch (output/fp_stop.h).
  write_with_fp_stop([&] {
    const float lat_step = narrow(ext80(2.0f) * PI_F / vertical_count);
    const float lon_step = narrow(ext80(2.0f) * PI_F / horizontal_count);

    open_output(ctds);
    run.echo_lead = ctds != 0 ? ';' : ' ';
    write_echo_line("\n%c                        SPHERE TYPE = SPHERES");
    write_echo_line("\n%c                 HORIZONTAL SPHERES = %d", horizontal_count);
    write_echo_line("\n%c                   VERTICAL SPHERES = %d", vertical_count);
    write_offset_echo();
    write_echo_line("\n%c           INDIVIDUAL SPHERE RADIUS = % 8.3f", double(individual_radius));
    write_echo_line("\n%c                TOTAL SPHERE RADIUS = % 8.3f", double(final_radius));
    write_echo_line(smooth ? "\n%c                        OUTPUT LOOK = SMOOTH "
                           : "\n%c                        OUTPUT LOOK = BEADED ");
    close_echo_block();

    if (horizontal_count >= 0) fill_angle_table(ring_positions, 0, horizontal_count, lon_step);
    // The indices are wider than the 16-bit counts only so that a count of 32767 ends.
    for (int ring_index = 0; ring_index <= vertical_count; ++ring_index) {
      const angle_sines theta = sines_of(angle(ring_index, lat_step));
      const float ring_radius = narrow_product(theta.cos, final_radius);
      run.cur.z = narrow_product(theta.sin, final_radius);
      point3 prev_centre{};
      for (int ring_position = 0; ring_position <= horizontal_count; ++ring_position) {
        const angle_sines& phi = angle_at(ring_positions, ring_position);
        run.cur.y = narrow_product(phi.sin, ring_radius);
        run.cur.x = narrow_product(phi.cos, ring_radius);
        const point3 centre = shifted(run.cur);
        write_sphere(centre.x, centre.y, centre.z, individual_radius, ctds);
        count_coordinate(ctds);
        run.sphere_count += 1;
        // The first three spheres of the run never get a cone, nor does the first
        // position of a ring. The apex is the point before on the ring: its centre
        // is the same sum of the same point and offset, so it is taken, not summed again.
        if (run.sphere_count > 3 && smooth && ring_position != 0) {
          write_cone(centre.x, centre.y, centre.z, individual_radius, prev_centre.x, prev_centre.y,
                     prev_centre.z, individual_radius);
          run.cone_polygon_count += 1;
        }
        prev_centre = centre;
      }
    }
  });
}
