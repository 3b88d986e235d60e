// The record writer's memory of fields it has formatted: records repeat their
// numbers (a cone joins the two spheres just written, a grid cell shares its
// corners with the cell before it, a run repeats one or two radii), so the text of
// the last few values is kept and copied when the same value comes again.
#pragma once

#include <cstddef>
#include <cstdint>

// A field's text as format_fixed3 leaves it: at most 48 characters. It is copied
// in one piece of all KEPT_TEXT_ROOM bytes, whatever its length, so a copy runs
// up to that many bytes past the field's end; the record writer reserves that
// room behind every record and writes the rest of the record over it.
constexpr size_t KEPT_TEXT_ROOM = 48;

struct kept_text {
  char text[KEPT_TEXT_ROOM];
  uint32_t length;
};

// The last Entries values of one kind: a radius (one field), a sphere or cone
// point (three float fields) or a polygon vertex (three double fields). A value is
// matched by its exact bits, never by comparing numbers: 0 and -0 print apart, and
// a NaN must match itself. Only the first `filled` entries hold a value; the rest
// are empty whatever their bits, so a value whose bits are all zero (a radius or a
// coordinate of 0) never matches an entry that was never written.
template <typename Bits, int Coordinates, int Entries>
struct kept_values {
  struct entry {
    Bits bits[Coordinates];
    kept_text field[Coordinates];
  };
  entry entries[Entries];
  int filled;  // entries[0, filled) hold a value
  int next;    // the entry a new value replaces: the oldest one once all are filled
};

struct kept_fields {
  // A run repeats one or two radii in record after record (a spiral's cone joins
  // the radius just written to the one before).
  kept_values<uint32_t, 1, 2> radii;
  // A cone's ends are the last two spheres (SPHERES, SPIRALS); a grid cell's cones
  // join its four corners, two of which are the cell before it.
  kept_values<uint32_t, 3, 4> points;
  // A plate's first and second vertices are the third and fourth of the plate
  // before it.
  kept_values<uint64_t, 3, 4> vertices;
};
