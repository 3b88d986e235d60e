// The records as the formats read, through the C library's snprintf into the same
// output buffer: the readable reference the record writer (records.cc) must match
// byte for byte, and the baseline the benchmark times it against.
#include <cstdio>
#include <initializer_list>

#include "output/fp_stop.h"
#include "output/output_room.h"
#include "output/records.h"

namespace {

constexpr size_t RECORD_ROOM = 1024;

template <typename... Values>
void put_record(const char* format, Values... values) {
  char* p = reserve_output(RECORD_ROOM);
  commit_output(p + std::snprintf(p, RECORD_ROOM, format, values...));
}

}  // namespace

void write_sphere(float x, float y, float z, float r, int16_t ctds) {
  check_fp_stop();
  if (ctds == 0) {
    put_record("\r\nsphere { center % 7.3f % 7.3f % 7.3f radius % 5.3f }", double(x), double(y), double(z),
               double(r));
  } else {
    put_record("\r\n   % 7.3f  % 7.3f  % 7.3f  % 5.3f ", double(x), double(y), double(z), double(r));
  }
}

void write_break(int16_t ctds) {
  if (ctds == 1) put_record("\r\n");
}

void write_cone(float base_x, float base_y, float base_z, float base_radius, float apex_x, float apex_y,
                float apex_z, float apex_radius) {
  check_fp_stop();
  put_record(
      "\r\ncone { base % 7.3f % 7.3f % 7.3f  base_radius % 5.3f  apex % 7.3f % 7.3f % 7.3f  apex_radius % "
      "5.3f }",
      double(base_x), double(base_y), double(base_z), double(base_radius), double(apex_x), double(apex_y),
      double(apex_z), double(apex_radius));
}

void write_polygon(const point3d& first, const point3d& second, const point3d& third, const point3d& fourth) {
  check_fp_stop();
  put_record("\r\npolygon {\r\n    points 4");
  for (const point3d* v : {&first, &second, &third, &fourth}) {
    put_record("\r\n    vertex % 7.3f % 7.3f % 7.3f", v->x, v->y, v->z);
  }
  put_record("\r\n        }");
}
