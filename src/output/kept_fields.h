// The record writer's memory of the text it has formatted: records repeat their
// numbers (a cone joins the two spheres just written, a grid cell shares its
// corners with the cells around it, a ring or a row of points shares its z, a run
// repeats one or two radii), so the text of recent values is kept and copied when
// the same value comes again. Values are matched by their exact bits, never by
// comparing numbers: 0 and -0 print apart, and a NaN must match itself.
#pragma once

#include <cstddef>
#include <cstdint>

// Kept texts are copied in one piece of their whole room, whatever their length:
// a copy runs up to that many bytes past the text's end. The record writer
// reserves POINT_TEXT_ROOM bytes of spare room behind every record and writes
// the rest of the record over what a copy left there.
constexpr size_t FIELD_TEXT_ROOM = 16;
constexpr size_t POINT_TEXT_ROOM = 32;

// One field's text, kept when it is at most Room characters long.
template <typename Bits, size_t Room = FIELD_TEXT_ROOM>
struct kept_field {
  Bits bits;
  uint32_t length;  // 0: never filled (no field is empty)
  char text[Room];
};

// The last two fields seen in one place of a record: a radius, the z of a point,
// or the end of a CTDS line.
template <typename Bits, size_t Room = FIELD_TEXT_ROOM>
struct kept_field_pair {
  static constexpr size_t ROOM = Room;
  kept_field<Bits, Room> field[2];
  int older;  // the one the next new field replaces
};

// The texts of recent points, three fields and the blanks between them as the
// record lays them out, kept when shorter than POINT_TEXT_ROOM characters. A new
// point takes the next slot in turn, replacing the oldest, so the slots hold the
// last Slots points formatted, in the order they came: the corners of a lattice
// row are still there when the next row comes back to them (a grid cell shares
// two corners with the cell of the row before it), and a run's slots are touched
// one after the other. A point is found through a lookup table indexed by its
// bits (kept_text.h), which names the slot that last took a point of that index;
// the slot's own key says whether it is this point.
template <typename Bits, int Slots, int Lookups>
struct kept_points {
  static_assert((Slots & (Slots - 1)) == 0 && Slots <= 65536, "slots taken in turn, named in 16 bits");
  static_assert((Lookups & (Lookups - 1)) == 0, "a lookup is chosen by a mask");
  static constexpr int LOOKUPS = Lookups;
  // The bits of x, y and z and the gap, the blanks between two fields (1 in scene
  // records, 2 in CTDS lines), packed in whole words: two words for float points,
  // four for double ones. An empty slot is all 0, which no key is: its gap is not.
  struct key {
    uint64_t word[sizeof(Bits) == 4 ? 2 : 4];
  };
  // The text's length is its room's last byte, which a copy of the room puts past
  // the text, where the rest of the record is written over it. So a slot of a
  // double point is one whole cache line, and a lookup touches no more.
  static constexpr size_t SLOT_SIZE = sizeof(key) + POINT_TEXT_ROOM;
  struct alignas(SLOT_SIZE & -SLOT_SIZE) point_text {
    key of;
    char text[POINT_TEXT_ROOM];
  };
  point_text slot[Slots];
  uint16_t lookup[Lookups];
  uint32_t next_slot;
  // The z of a point not kept whole: the points of a ring, or of a lattice row's
  // two edges, share it, while their x and y differ from point to point.
  kept_field_pair<Bits> z;
};

struct kept_fields {
  kept_field_pair<uint32_t> radius;
  // The end of a CTDS line, its z and radius fields with the blanks around them,
  // kept whole for the z's bits and the radius's above them: the lines of a ring
  // or of a lattice row's edge share both.
  kept_field_pair<uint64_t, POINT_TEXT_ROOM> line_end;
  // Of spheres and cones: 192 KiB of text, 64 KiB of lookups.
  kept_points<uint32_t, 4096, 32768> points;
  // Of polygons: 256 KiB of text, 64 KiB of lookups.
  kept_points<uint64_t, 4096, 32768> vertices;
};
