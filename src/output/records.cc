// Record formats, written straight into the output buffer.
#include "output/records.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "output/fixed_format.h"
#include "output/output_stream.h"
#include "run/fp_stop.h"
#include "run/run_state.h"

namespace {

// More than the longest record: a polygon of twelve fields of the widest values.
constexpr size_t RECORD_ROOM = 1024;

template <size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

// x, y and z in "% 7.3f" fields, one blank between them.
template <typename Real>
char* put_point(char* p, Real x, Real y, Real z) {
  p = format_fixed3(p, x, 7);
  *p++ = ' ';
  p = format_fixed3(p, y, 7);
  *p++ = ' ';
  return format_fixed3(p, z, 7);
}

// A radius in its "% 5.3f" field. A run repeats one or two radii in record after
// record (a spiral's cone joins the radius just written to the one before), so
// the last two fields are kept and copied when their value comes again.
char* put_radius(char* p, float radius) {
  struct field {
    uint32_t bits;
    uint32_t length;  // 0: not yet filled
    char text[48];
  };
  static field kept[2];
  static int older = 0;
  uint32_t bits;
  std::memcpy(&bits, &radius, sizeof bits);
  for (const field& f : kept) {
    if (f.length != 0 && f.bits == bits) {
      std::memcpy(p, f.text, sizeof f.text);  // what lies past the field is written over next
      return p + f.length;
    }
  }
  char* const end = format_fixed3(p, radius, 5);
  field& f = kept[older];
  older ^= 1;
  f.bits = bits;
  f.length = uint32_t(end - p);
  std::memcpy(f.text, p, f.length);
  return end;
}

}  // namespace

void write_sphere(float x, float y, float z, float r, int16_t ctds) {
  check_fp_stop();
  char* p = reserve_output(RECORD_ROOM);
  if (ctds == 0) {
    p = put(p, "\r\nsphere { center ");
    p = put_point(p, x, y, z);
    p = put(p, " radius ");
    p = put_radius(p, r);
    p = put(p, " }");
  } else {
    p = put(p, "\r\n   ");
    p = format_fixed3(p, x, 7);
    p = put(p, "  ");
    p = format_fixed3(p, y, 7);
    p = put(p, "  ");
    p = format_fixed3(p, z, 7);
    p = put(p, "  ");
    p = put_radius(p, r);
    *p++ = ' ';
  }
  commit_output(p);
}

void write_break(int16_t ctds) {
  if (ctds != 1) return;
  char* p = reserve_output(2);
  commit_output(put(p, "\r\n"));
}

void write_cone(float base_x, float base_y, float base_z, float base_radius, float apex_x, float apex_y,
                float apex_z, float apex_radius) {
  check_fp_stop();
  char* p = reserve_output(RECORD_ROOM);
  p = put(p, "\r\ncone { base ");
  p = put_point(p, base_x, base_y, base_z);
  p = put(p, "  base_radius ");
  p = put_radius(p, base_radius);
  p = put(p, "  apex ");
  p = put_point(p, apex_x, apex_y, apex_z);
  p = put(p, "  apex_radius ");
  p = put_radius(p, apex_radius);
  p = put(p, " }");
  commit_output(p);
}

void write_polygon(const point3d& first, const point3d& second, const point3d& third, const point3d& fourth) {
  check_fp_stop();
  char* p = reserve_output(RECORD_ROOM);
  p = put(p, "\r\npolygon {\r\n    points 4");
  for (const point3d* v : {&first, &second, &third, &fourth}) {
    p = put(p, "\r\n    vertex ");
    p = put_point(p, v->x, v->y, v->z);
  }
  p = put(p, "\r\n        }");
  commit_output(p);
}
