// The record writer's fast kernels: a field or a point copied from the text kept
// for its bits (output/kept_fields.h) when the same bits come again, and formatted
// and kept otherwise. They change the speed, never the bytes: what they write is
// what output/fixed_format.h writes for each field.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>

#include "output/fixed_format.h"
#include "output/kept_fields.h"

// What the writer has formatted so far in this run.
inline kept_fields kept;

namespace kept_text {

template <typename Bits, typename Real>
Bits bits_of(Real value) {
  static_assert(sizeof(Bits) == sizeof(Real), "a value's bits");
  Bits bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The field of the pair that holds text of these bits, or null.
template <typename Bits, size_t Room>
[[gnu::always_inline]] inline const kept_field<Bits, Room>* kept_field_of(
    const kept_field_pair<Bits, Room>& pair, Bits bits) {
  for (const auto& f : pair.field) {
    if (f.bits == bits && f.length != 0) return &f;
  }
  return nullptr;
}

// Copies the pair's text of these bits to p and returns its end, or returns null
// when the pair holds no text of them.
template <typename Pair, typename Bits>
[[gnu::always_inline]] inline char* copy_kept(char* p, const Pair& pair, Bits bits) {
  const auto* f = kept_field_of(pair, bits);
  if (f == nullptr) return nullptr;
  std::memcpy(p, f->text, Pair::ROOM);
  return p + f->length;
}

// The older field of the pair, made over to these bits and this length for the
// caller to fill with the text; the other becomes the older.
template <typename Pair, typename Bits>
auto& field_to_keep(Pair& pair, Bits bits, size_t length) {
  auto& f = pair.field[pair.older];
  pair.older ^= 1;
  f.bits = bits;
  f.length = uint32_t(length);
  return f;
}

// Keeps the text from start to end for these bits instead of the older of the
// pair, when it fits.
template <typename Pair, typename Bits>
void keep(Pair& pair, Bits bits, const char* start, const char* end) {
  const size_t length = size_t(end - start);
  if (length > Pair::ROOM) return;
  auto& f = field_to_keep(pair, bits, length);
  // A field of up to eight characters was stored as one word (fixed_format.h):
  // read back as that word, it comes straight from the store.
  if (length <= 8) {
    std::memcpy(f.text, start, 8);
  } else {
    std::memcpy(f.text, start, Pair::ROOM);
  }
}

// A field not held by its pair: formatted, and kept.
template <typename Bits, typename Real>
[[gnu::noinline]] char* put_new_field(char* p, kept_field_pair<Bits>& pair, Bits bits, Real value,
                                      int width) {
  char* const end = format_fixed3(p, value, width);
  keep(pair, bits, p, end);
  return end;
}

// A field in width, copied when one of the pair holds its value.
template <typename Bits, typename Real>
[[gnu::always_inline]] inline char* put_field(char* p, kept_field_pair<Bits>& pair, Real value, int width) {
  const Bits bits = bits_of<Bits>(value);
  if (char* const end = copy_kept(p, pair, bits)) return end;
  return put_new_field(p, pair, bits, value, width);
}

template <typename Key>
bool same_key(const Key& a, const Key& b) {
  uint64_t differ = 0;
  for (size_t i = 0; i < std::size(a.word); ++i) differ |= a.word[i] ^ b.word[i];
  return differ == 0;
}

// A point's key, made in registers: a key laid out in memory field by field and
// read back as words would wait for its stores.
template <typename Bits, int Slots, int Lookups, typename Real>
typename kept_points<Bits, Slots, Lookups>::key key_of(Real x, Real y, Real z, Bits gap) {
  typename kept_points<Bits, Slots, Lookups>::key key;
  if constexpr (sizeof(Bits) == 4) {
    key.word[0] = bits_of<Bits>(x) | uint64_t(bits_of<Bits>(y)) << 32;
    key.word[1] = bits_of<Bits>(z) | uint64_t(gap) << 32;
  } else {
    key.word[0] = bits_of<Bits>(x);
    key.word[1] = bits_of<Bits>(y);
    key.word[2] = bits_of<Bits>(z);
    key.word[3] = gap;
  }
  return key;
}

// The z of a point as a short field: the pair's text when it holds z's bits, or z
// formatted and kept. False when z's field is not short.
template <typename Bits, typename Real>
bool short_z_field(kept_field_pair<Bits>& pair, Real z, short_field* field) {
  const Bits bits = bits_of<Bits>(z);
  if (const auto* f = kept_field_of(pair, bits)) {
    if (f->length > sizeof field->text) return false;
    std::memcpy(&field->text, f->text, sizeof field->text);
    field->length = int(f->length);
    return true;
  }
  if (!make_short_field(z, 7, field)) return false;
  std::memcpy(field_to_keep(pair, bits, size_t(field->length)).text, &field->text, sizeof field->text);
  return true;
}

// A point that is not kept whole, laid out field by field and kept in its slot.
// Apart from the copy of a kept point, so that the copy costs no more than a
// call's worth of registers.
template <typename Bits, int Slots, int Lookups, typename Real>
[[gnu::noinline]] char* put_new_point(char* p, kept_points<Bits, Slots, Lookups>& kind, size_t lookup,
                                      const typename kept_points<Bits, Slots, Lookups>::key& key, Real x,
                                      Real y, Real z, Bits gap) {
  auto& slot = kind.slot[kind.next_slot];
  // Named by the lookup only once it holds the point's text.
  const auto take_slot = [&] {
    kind.lookup[lookup] = uint16_t(kind.next_slot);
    kind.next_slot = (kind.next_slot + 1) & (Slots - 1);
    slot.of = key;
  };
  short_field fx, fy, fz;
  if (make_short_field(x, 7, &fx) && make_short_field(y, 7, &fy) && short_z_field(kind.z, z, &fz)) {
    // The common point goes to the record and to its slot store by store: copied
    // from the record, it would be read back before those stores were done.
    static_assert(3 * sizeof fx.text + 2 * 2 < POINT_TEXT_ROOM, "three short fields fit a slot");
    const size_t y_at = size_t(fx.length) + gap;
    const size_t z_at = y_at + size_t(fy.length) + gap;
    const size_t length = z_at + size_t(fz.length);
    const auto lay_out = [&](char* text) {
      put_short_field(text, fx);
      std::memcpy(text + fx.length, "  ", 2);
      put_short_field(text + y_at, fy);
      std::memcpy(text + y_at + fy.length, "  ", 2);
      put_short_field(text + z_at, fz);
    };
    lay_out(p);
    lay_out(slot.text);
    take_slot();
    slot.text[POINT_TEXT_ROOM - 1] = char(length);
    return p + length;
  }
  char* const start = p;
  // The second blank of a gap of one is written over.
  p = format_fixed3(p, x, 7);
  std::memcpy(p, "  ", 2);
  p = format_fixed3(p + gap, y, 7);
  std::memcpy(p, "  ", 2);
  p = put_field(p + gap, kind.z, z, 7);
  const size_t length = size_t(p - start);
  if (length < POINT_TEXT_ROOM) {
    take_slot();
    std::memcpy(slot.text, start, POINT_TEXT_ROOM - 1);
    slot.text[POINT_TEXT_ROOM - 1] = char(length);
  }
  return p;
}

inline uint64_t turned(uint64_t word, int bits) { return (word << bits) | (word >> (64 - bits)); }

// A point's lookup: its key's words folded into one, times an odd constant, whose
// high bits depend on every bit of the fold. A float point's x and y lie in one
// word, a double point's y and z are turned first: a point and its mirror (x and
// y swapped) fold apart.
template <int Lookups, typename Key>
[[gnu::always_inline]] inline size_t lookup_of(const Key& key) {
  uint64_t folded;
  if constexpr (std::size(Key{}.word) == 2) {
    folded = key.word[0] ^ key.word[1];
  } else {
    folded = key.word[0] ^ turned(key.word[1], 21) ^ turned(key.word[2], 42) ^ key.word[3];
  }
  constexpr int LOOKUP_BITS = __builtin_ctz(unsigned(Lookups));
  return size_t((folded * 0x9E3779B97F4A7C15) >> (64 - LOOKUP_BITS));
}

// x, y and z in "% 7.3f" fields, gap blanks between them: one in the scene
// records, two in a CTDS coordinate line.
template <typename Bits, int Slots, int Lookups, typename Real>
[[gnu::always_inline]] inline char* put_point(char* p, kept_points<Bits, Slots, Lookups>& kind, Real x,
                                              Real y, Real z, Bits gap) {
  const auto key = key_of<Bits, Slots, Lookups>(x, y, z, gap);
  const size_t lookup = lookup_of<Lookups>(key);
  const auto& slot = kind.slot[kind.lookup[lookup]];
  if (same_key(slot.of, key)) {
    std::memcpy(p, slot.text, POINT_TEXT_ROOM);
    return p + slot.text[POINT_TEXT_ROOM - 1];
  }
  return put_new_point(p, kind, lookup, key, x, y, z, gap);
}

// A radius in its "% 5.3f" field.
inline char* put_radius(char* p, float radius) { return put_field(p, kept.radius, radius, 5); }

// A CTDS line's end that is not kept: laid out field by field, and kept.
[[gnu::noinline]] inline char* put_new_line_end(char* p, uint64_t bits, float z, float r) {
  char* const start = p;
  p = put_field(p, kept.points.z, z, 7);
  std::memcpy(p, "  ", 2);
  p += 2;
  p = put_radius(p, r);
  *p++ = ' ';
  keep(kept.line_end, bits, start, p);
  return p;
}

// "z  r ", the z in "% 7.3f" and the radius in "% 5.3f".
[[gnu::always_inline]] inline char* put_line_end(char* p, float z, float r) {
  const uint64_t bits = bits_of<uint32_t>(z) | uint64_t(bits_of<uint32_t>(r)) << 32;
  if (char* const end = copy_kept(p, kept.line_end, bits)) return end;
  return put_new_line_end(p, bits, z, r);
}

}  // namespace kept_text
