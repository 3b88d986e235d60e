// The record grammar of "sphere.vo", written straight into the output buffer. Each
// record is its literal text and its fields in order, as the snprintf reference
// writes them (reference_records.cc); how a field's text is made fast is
// kept_text.h's business.
#include "output/records.h"

#include <cstdint>
#include <cstring>

#include "output/fixed_format.h"
#include "output/fp_stop.h"
#include "output/kept_text.h"
#include "output/output_room.h"

using kept_text::put_line_end;
using kept_text::put_point;
using kept_text::put_radius;

namespace {

// The longest record: a polygon of twelve fields of the widest values, at most
// 48 characters each (fixed_format.h).
constexpr size_t FIELD_ROOM = 48;
constexpr size_t LONGEST_RECORD = sizeof "\r\npolygon {\r\n    points 4" - 1 +
                                  4 * (sizeof "\r\n    vertex " - 1 + 3 * FIELD_ROOM + 2) +
                                  sizeof "\r\n        }" - 1;
// Each record is laid out in one reservation: the record itself, and behind it the
// spare room over which the copy of its last kept text may run (kept_fields.h).
constexpr size_t RECORD_ROOM = 1024;
static_assert(LONGEST_RECORD + POINT_TEXT_ROOM <= RECORD_ROOM, "a record and its spare room");
static_assert(FIELD_TEXT_ROOM <= POINT_TEXT_ROOM, "the widest kept copy");

template <size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

}  // namespace

void write_sphere(float x, float y, float z, float r, int16_t ctds) {
  check_fp_stop();
  char* p = reserve_output(RECORD_ROOM);
  if (ctds == 0) {
    // "\r\nsphere { center % 7.3f % 7.3f % 7.3f radius % 5.3f }"
    p = put(p, "\r\nsphere { center ");
    p = put_point(p, kept.points, x, y, z, 1u);
    p = put(p, " radius ");
    p = put_radius(p, r);
    p = put(p, " }");
  } else {
    // "\r\n   % 7.3f  % 7.3f  % 7.3f  % 5.3f ". No cone joins a CTDS line's point to
    // another: its x and y change from line to line, while its z and radius stay
    // for a ring.
    p = put(p, "\r\n   ");
    p = format_fixed3(p, x, 7);
    p = put(p, "  ");
    p = format_fixed3(p, y, 7);
    p = put(p, "  ");
    p = put_line_end(p, z, r);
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
  // "\r\ncone { base % 7.3f % 7.3f % 7.3f  base_radius % 5.3f
  //   apex % 7.3f % 7.3f % 7.3f  apex_radius % 5.3f }", on one line
  p = put(p, "\r\ncone { base ");
  p = put_point(p, kept.points, base_x, base_y, base_z, 1u);
  p = put(p, "  base_radius ");
  p = put_radius(p, base_radius);
  p = put(p, "  apex ");
  p = put_point(p, kept.points, apex_x, apex_y, apex_z, 1u);
  p = put(p, "  apex_radius ");
  p = put_radius(p, apex_radius);
  p = put(p, " }");
  commit_output(p);
}

void write_polygon(const point3d& first, const point3d& second, const point3d& third, const point3d& fourth) {
  check_fp_stop();
  char* p = reserve_output(RECORD_ROOM);
  // "\r\npolygon {\r\n    points 4", four times "\r\n    vertex % 7.3f % 7.3f % 7.3f",
  // "\r\n        }"
  p = put(p, "\r\npolygon {\r\n    points 4");
  const point3d* const vertices[4] = {&first, &second, &third, &fourth};
  for (int i = 0; i < 4; ++i) {
    p = put(p, "\r\n    vertex ");
    p = put_point(p, kept.vertices, vertices[i]->x, vertices[i]->y, vertices[i]->z, uint64_t(1));
  }
  p = put(p, "\r\n        }");
  commit_output(p);
}
