// SPIRALS: one chain of spheres winding from the positive pole to the negative one,
// its radius growing towards the middle value and shrinking towards the end value.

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

void make_spiral(int16_t ctds) {
  char direction = 0;
  int16_t turns = 0;
  int16_t spheres_per_turn = 0;
  float start_radius = 0;
  float middle_radius = 0;
  float end_radius = 0;
  float final_radius = 0;
  char look = 0;

  console_write("\n\n\n        -=< SPIRALS >=-\n");
  direction = ask_choice("\nDo you want spiral to turn Forwards or Backwards ( F or B )\n", "FBfb");
  ask_int("\nEnter number of turns around the sphere\n", &turns);
  ask_int("\nEnter number of spheres per a turn\n", &spheres_per_turn);
  ask_float("\nEnter starting radius of spheres\n", &start_radius);
  ask_float("\nEnter middle radius of spheres\n", &middle_radius);
  ask_float("\nEnter ending radius of spheres\n", &end_radius);
  ask_float("\nEnter Radius of the final sphere\n", &final_radius);
  ask_offset();
  if (ctds == 0) {
    look = ask_choice("\nDo you want Beaded or Smooth (B or S)\n", "BSbs");
  } else {
    look = 'B';
    ask_int("\nHow many coordinates generated befor leaving a blank line\n", &run.coords_per_group);
  }
  const bool backwards = direction == 'B' || direction == 'b';
  const bool smooth = look == 'S' || look == 's';

  // The file, written under the floating-point watch (output/fp_stop.h).
  write_with_fp_stop([&] {
    // The product wraps in 16 bits; the radius steps divide by half the full product,
    // formed in floating point.
    const int16_t step_count = int16_t(turns * spheres_per_turn);
    const float lat_step = narrow(ext80(PI_F) / step_count);
    float lon_step = narrow(ext80(2.0f) * PI_F / spheres_per_turn);
    const ext80 half_product = ext80(turns) * 0.5f * spheres_per_turn;
    const float radius_increment = narrow((ext80(middle_radius) - start_radius) / half_product);
    const float radius_decrement = narrow((ext80(middle_radius) - end_radius) / half_product);
    float longitude = 0.0f;
    run.cur = {0.0f, 0.0f, 0.0f};
    float cur_radius = start_radius;
    if (backwards) lon_step = -lon_step;

    open_output(ctds);
    run.echo_lead = ctds != 0 ? ';' : ' ';
    write_echo_line("\n%c                         SPHERE TYPE = SPIRAL");
    write_echo_line(backwards ? "\n%c                          DIRECTION = BACKWARDS"
                              : "\n%c                          DIRECTION = FORWARDS");
    write_echo_line("\n%c     NUMBER OF TURNS  AROUND SPHERE = %d", turns);
    write_echo_line("\n%c         NUMBER OF SPHERES PER TURN = %d", spheres_per_turn);
    write_echo_line("\n%c             STARTING SPIRAL RADIUS = % 5.3f", double(start_radius));
    write_echo_line("\n%c               MIDDLE SPIRAL RADIUS = % 5.3f", double(middle_radius));
    write_echo_line("\n%c               ENDING SPIRAL RADIUS = % 5.3f", double(end_radius));
    write_offset_echo();
    write_echo_line("\n%c                TOTAL SPHERE RADIUS = % 8.3f", double(final_radius));
    write_echo_line(smooth ? "\n%c                        OUTPUT LOOK = SMOOTH "
                           : "\n%c                        OUTPUT LOOK = BEADED ");
    close_echo_block();

    // The half-way angle; both it and every step_index * lat_step are exact doubles.
    const double half_turn_angle = double(PI_F) * 0.5;
    // The index is wider than the 16-bit count only so that a count of 32767 ends.
    for (int step_index = 0; step_index <= step_count; ++step_index) {
      const point3 prev_point = run.cur;
      const float prev_radius = cur_radius;
      const double theta = angle(step_index, lat_step);
      const angle_sines polar = sines_of(theta);
      const float ring_radius = narrow_product(polar.sin, final_radius);
      run.cur.z = narrow_product(polar.cos, final_radius);
      const angle_sines azimuth = sines_of(double(longitude));
      run.cur.x = narrow_product(azimuth.sin, ring_radius);
      run.cur.y = narrow_product(azimuth.cos, ring_radius);
      // The radius changes before the sphere is written, so the first sphere already
      // has one increment.
      if (half_turn_angle > theta) {
        cur_radius = narrow(ext80(cur_radius) + radius_increment);
      } else {
        cur_radius = narrow(ext80(cur_radius) - radius_decrement);
      }
      const point3 centre = shifted(run.cur);
      write_sphere(centre.x, centre.y, centre.z, cur_radius, ctds);
      count_coordinate(ctds);
      run.sphere_count += 1;
      // The first cone joins the second and third spheres.
      if (smooth && run.sphere_count > 2) {
        const point3 apex = shifted(prev_point);
        write_cone(centre.x, centre.y, centre.z, cur_radius, apex.x, apex.y, apex.z, prev_radius);
        run.cone_polygon_count += 1;
      }
      longitude = narrow(ext80(longitude) + lon_step);
    }
  });
}
