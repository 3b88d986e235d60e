// Record formats, written straight into the output buffer.
#include "output/records.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "output/fixed_format.h"
#include "output/kept_fields.h"
#include "output/output_stream.h"
#include "run/fp_stop.h"
#include "run/run_state.h"

namespace {

// The longest record: a polygon of twelve fields of the widest values.
constexpr size_t LONGEST_RECORD = sizeof "\r\npolygon {\r\n    points 4" - 1 +
                                  4 * (sizeof "\r\n    vertex " - 1 + 3 * KEPT_TEXT_ROOM + 2) +
                                  sizeof "\r\n        }" - 1;
// Each record is laid out in one reservation: the record itself, and behind it the
// spare room over which the copy of its last kept field may run (kept_fields.h).
constexpr size_t RECORD_ROOM = 1024;
static_assert(LONGEST_RECORD + KEPT_TEXT_ROOM <= RECORD_ROOM, "a record and its spare room");

// What the writer has formatted so far in this run.
kept_fields kept;

template <size_t N>
char* put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

template <typename Bits, typename Real>
Bits bits_of(Real value) {
  static_assert(sizeof(Bits) == sizeof(Real), "a value's bits");
  Bits bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The kept entry for values, found or newly filled. A new entry takes each field
// that an entry holds for the same coordinate (a ring's or a row's points share
// their z), and formats the others in width.
template <typename Bits, int C, int E, typename Real>
const typename kept_values<Bits, C, E>::entry& keep(kept_values<Bits, C, E>& kept_of_kind,
                                                    const Real (&values)[C], int width) {
  Bits bits[C];
  for (int c = 0; c < C; ++c) bits[c] = bits_of<Bits>(values[c]);
  for (int e = 0; e < kept_of_kind.filled; ++e) {
    const auto& entry = kept_of_kind.entries[e];
    if (std::memcmp(entry.bits, bits, sizeof bits) == 0) return entry;
  }
  auto& fresh = kept_of_kind.entries[kept_of_kind.next];
  for (int c = 0; c < C; ++c) {
    const kept_text* same = nullptr;
    for (int e = 0; e < kept_of_kind.filled && same == nullptr; ++e) {
      if (kept_of_kind.entries[e].bits[c] == bits[c]) same = &kept_of_kind.entries[e].field[c];
    }
    if (same == &fresh.field[c]) continue;  // the entry replaced already holds this field
    if (same != nullptr) {
      fresh.field[c] = *same;
    } else {
      fresh.field[c].length =
          uint32_t(format_fixed3(fresh.field[c].text, values[c], width) - fresh.field[c].text);
    }
    fresh.bits[c] = bits[c];
  }
  if (kept_of_kind.filled < E) ++kept_of_kind.filled;
  kept_of_kind.next = (kept_of_kind.next + 1) % E;
  return fresh;
}

// A kept field copied whole: what lies past its length is written over next, or
// lands in the record's spare room.
char* put_field(char* p, const kept_text& field) {
  std::memcpy(p, field.text, KEPT_TEXT_ROOM);
  return p + field.length;
}

// x, y and z in "% 7.3f" fields, Gap blanks between them: one in the scene
// records, two in a CTDS coordinate line.
template <int Gap, typename Bits, int E, typename Real>
char* put_point(char* p, kept_values<Bits, 3, E>& kept_of_kind, Real x, Real y, Real z) {
  const Real values[3] = {x, y, z};
  const auto& entry = keep(kept_of_kind, values, 7);
  p = put_field(p, entry.field[0]);
  for (int c = 1; c < 3; ++c) {
    std::memcpy(p, "  ", Gap);
    p = put_field(p + Gap, entry.field[c]);
  }
  return p;
}

// A radius in its "% 5.3f" field.
char* put_radius(char* p, float radius) {
  const float values[1] = {radius};
  return put_field(p, keep(kept.radii, values, 5).field[0]);
}

}  // namespace

void write_sphere(float x, float y, float z, float r, int16_t ctds) {
  check_fp_stop();
  char* p = reserve_output(RECORD_ROOM);
  if (ctds == 0) {
    p = put(p, "\r\nsphere { center ");
    p = put_point<1>(p, kept.points, x, y, z);
    p = put(p, " radius ");
    p = put_radius(p, r);
    p = put(p, " }");
  } else {
    p = put(p, "\r\n   ");
    p = put_point<2>(p, kept.points, x, y, z);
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
  p = put_point<1>(p, kept.points, base_x, base_y, base_z);
  p = put(p, "  base_radius ");
  p = put_radius(p, base_radius);
  p = put(p, "  apex ");
  p = put_point<1>(p, kept.points, apex_x, apex_y, apex_z);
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
    p = put_point<1>(p, kept.vertices, v->x, v->y, v->z);
  }
  p = put(p, "\r\n        }");
  commit_output(p);
}
