// The passes over the input: a counting pass for the formats that need their
// sizes first, which keeps the solids for the writing pass in a temporary file,
// then one writing pass, or one per kind.
#include "export/mesh/mesh_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "export/files/progress_line.h"
#include "export/mesh/geometry.h"
#include "export/mesh/keyed_hash.h"
#include "export/mesh/merge_log.h"
#include "export/mesh/record_pipe.h"
#include "export/mesh/record_set.h"
#include "export/mesh/side_by_side.h"
#include "export/mesh/solid_spill.h"

namespace {

constexpr size_t SPHERE_WORDS = 4, CONE_WORDS = 8, PLATE_WORDS = 13;
static_assert(sizeof(sphere_record) == SPHERE_WORDS * sizeof(uint64_t), "a sphere's key is its four numbers");
static_assert(sizeof(cone_record) == CONE_WORDS * sizeof(uint64_t), "a cone's key is its eight numbers");
constexpr size_t KEY_WORDS[KINDS] = {SPHERE_WORDS, CONE_WORDS, PLATE_WORDS};

// The key a solid is known by: its numbers' bits, but for the sign of zero
// ("-0.000" in the file is the same place as "0.000", and its solid the same
// solid). Where every number is a whole count of thousandths within 32 bits, as
// the file spells nearly all, the key is those counts, two to a word: half the
// memory, and exact, since no other double has the same count.
struct solid_key {
  uint64_t words[PLATE_WORDS];
  bool compact;
};

void key_of_numbers(const double* numbers, size_t n, solid_key& key) {
  key.compact = true;
  int32_t thousandths[PLATE_WORDS + 1] = {};
  for (size_t i = 0; i < n && key.compact; ++i) {
    const double scaled = numbers[i] * 1000;
    if (!(std::fabs(scaled) < 2147483647.0)) {
      key.compact = false;
    } else {
      // Any rounding serves: the check below keeps only exact counts.
      thousandths[i] = int32_t(scaled + (scaled < 0 ? -0.5 : 0.5));
      key.compact = double(thousandths[i]) / 1000 == numbers[i];
    }
  }
  if (key.compact) {
    for (size_t w = 0; w < (n + 1) / 2; ++w)
      key.words[w] = uint64_t(uint32_t(thousandths[2 * w])) | uint64_t(uint32_t(thousandths[2 * w + 1]))
                                                                  << 32;
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const double number = numbers[i] + 0.0;
    std::memcpy(&key.words[i], &number, sizeof number);
  }
}

void key_of(const sphere_record& s, solid_key& key) {
  double numbers[SPHERE_WORDS];
  std::memcpy(numbers, &s, sizeof s);
  key_of_numbers(numbers, SPHERE_WORDS, key);
}

// A cone by its two ends in a fixed order, so a cone written from either end is
// one solid.
void key_of(const cone_record& c, solid_key& key) {
  double numbers[CONE_WORDS];
  std::memcpy(numbers, &c, sizeof c);
  uint64_t bits[CONE_WORDS], reversed[CONE_WORDS];
  for (size_t i = 0; i < CONE_WORDS; ++i) {
    const double number = numbers[i] + 0.0;
    std::memcpy(&bits[i], &number, sizeof number);
  }
  std::rotate_copy(bits, bits + CONE_WORDS / 2, bits + CONE_WORDS, reversed);
  if (std::lexicographical_compare(reversed, reversed + CONE_WORDS, bits, bits + CONE_WORDS))
    std::rotate(numbers, numbers + CONE_WORDS / 2, numbers + CONE_WORDS);
  key_of_numbers(numbers, CONE_WORDS, key);
}

// A plate by its outline: its corner count and corners, zeros after.
void key_of(const plate_outline& p, solid_key& key) {
  double numbers[PLATE_WORDS] = {double(p.size())};
  std::memcpy(numbers + 1, p.corner, p.size() * sizeof(vec3));
  key_of_numbers(numbers, PLATE_WORDS, key);
}

// A kind's two tables: of compact keys, and of the few keys in full.
struct kind_tables {
  kind_tables(size_t words, merge_budget& budget, const hash_key& key)
      : compact((words + 1) / 2, budget, key), full(words, budget, key) {}
  record_set compact, full;
  record_set& of(const solid_key& key) { return key.compact ? compact : full; }
};

class solid_feed : public solid_sink {
 public:
  solid_feed(const export_options& options, const unit_solids& unit, mesh_writer& format,
             merge_budget& budget, const hash_key& key)
      : options_(options),
        format_(format),
        unit_(unit),
        seen_{kind_tables(SPHERE_WORDS, budget, key), kind_tables(CONE_WORDS, budget, key),
              kind_tables(PLATE_WORDS, budget, key)},
        merged_{merge_log(budget), merge_log(budget), merge_log(budget)},
        budget_(budget) {}

  // The most solids of each kind the input may hold, from its totals: a table
  // is made at that size with its first key, and a kind without records takes
  // nothing.
  void expect(const uint64_t* most) {
    if (options_.keep_duplicates || replaying_) return;
    for (int k = 0; k < KINDS; ++k) {
      if (wanted(solid_kind(k))) seen_[k].compact.expect(most[k]);
    }
  }

  // A pass over the solids of one kind, or of all (kind < 0), counting or writing.
  // A writing pass after a counting pass takes the counting pass's word on which
  // records it merged, so the table is built once and is gone while writing.
  void start_pass(int kind, bool counting) {
    const bool counted_before = counting_;
    kind_ = kind;
    counting_ = counting;
    totals_ = mesh_totals{};
    replaying_ = counted_before && !counting;
    for (int k = 0; k < KINDS; ++k) {
      seen_[k].compact.clear();
      seen_[k].full.clear();
      records_[k] = 0;
      if (replaying_) {
        merged_[k].rewind();
      } else {
        merged_[k].clear();
      }
    }
    if (counting) {
      spill_.restart();
      noting_ = false;
      if (!spill_.good()) start_noting();
    }
  }
  // Whether the counting pass's solids are all in the spill, for replay; if not,
  // why holds the reason, and the notes of what was merged are whole.
  bool spilled(std::string& why) {
    if (spill_.complete(why)) return true;
    keep_notes();
    return false;
  }
  // For a second reading of the text, where another feed's spill failed.
  void keep_notes() {
    if (!noting_) start_noting();
  }

  // The writing pass from the spill of the counting pass, after start_pass.
  void replay() {
    for (merge_log& log : merged_) log.clear();
    // The progress line's measure of the writing: the vertices and triangles
    // written, told every thousand solids or so.
    uint64_t told = totals_.vertices() + totals_.triangles();
    unsigned solids = 0;
    spill_.replay([&](int kind, const uint64_t* words) {
      if (++solids % 1024 == 0) {
        const uint64_t done = totals_.vertices() + totals_.triangles();
        progress_replayed(done - told);
        told = done;
      }
      if (kind == SPHERES) {
        sphere_record s;
        std::memcpy(&s, words, sizeof s);
        add_sphere(s);
      } else if (kind == CONES) {
        cone_record c;
        std::memcpy(&c, words, sizeof c);
        add_cone(c);
      } else {
        plate_outline p;
        std::memcpy(static_cast<void*>(&p), words, sizeof p);  // trivially copyable
        add_plate(p);
      }
    });
  }
  mesh_totals& totals() { return totals_; }

  void sphere(const sphere_record& s) override {
    if (wanted(SPHERES) && first_time(SPHERES, s)) add_sphere(s);
  }
  void cone(const cone_record& c) override {
    if (wanted(CONES) && first_time(CONES, c)) add_cone(c);
  }
  void plate(const plate_outline& corners) override {
    if (wanted(POLYGONS) && first_time(POLYGONS, corners)) add_plate(corners);
  }

  // Whether look_ahead has work in this pass: only where the table is used.
  bool looks_ahead() const { return !options_.keep_duplicates && !replaying_; }

  // Readies the table for a record some records ahead of it.
  template <typename Record>
  void look_ahead(solid_kind kind, const Record& record) {
    if (options_.keep_duplicates || replaying_ || !wanted(kind)) return;
    solid_key key;
    key_of(record, key);
    seen_[kind].of(key).prefetch(key.words);
  }

 private:
  void add_sphere(const sphere_record& s) {
    if (!fits(fits_floats(unit_, s, options_.scale))) return;
    add(SPHERES, sphere_size(unit_), s, [&] { place_sphere(unit_, s, options_.scale, mesh_); });
  }
  void add_cone(const cone_record& record) {
    const cone_record c = cone_in_floats(unit_, record, options_.scale);
    if (!fits(fits_floats(unit_, c, options_.scale))) return;
    add(CONES, cone_size(unit_, c), c, [&] { place_cone(unit_, c, options_.scale, mesh_); });
  }
  void add_plate(const plate_outline& corners) {
    if (!fits(fits_floats(corners.corner, corners.size(), options_.scale))) return;
    add(POLYGONS, plate_size(corners.size()), corners,
        [&] { place_plate(corners.corner, corners.size(), options_.scale, mesh_); });
  }
  // A solid too small for the floats is left out, and counted.
  bool fits(bool fits) {
    totals_.too_small += !fits;
    return fits;
  }

  bool wanted(solid_kind kind) const { return kind_ < 0 || kind_ == kind; }

  template <typename Record>
  bool first_time(solid_kind kind, const Record& record) {
    if (options_.keep_duplicates) return true;
    const uint64_t number = records_[kind]++;
    if (replaying_) {
      const bool first = !merged_[kind].merged(number);
      totals_.merged += !first;
      return first;
    }
    solid_key key;
    key_of(record, key);
    const record_set::outcome outcome = seen_[kind].of(key).insert(key.words);
    if (outcome != record_set::SEEN) {
      totals_.unmerged += outcome == record_set::FULL;
      return true;  // its solid goes to the spill
    }
    if (counting_ && !noting_) {
      spill_.add_merged(kind);
      if (!spill_.good()) start_noting();  // its word did not go in: noted below
    }
    if (counting_ && noting_ && !merged_[kind].add(number)) {
      ++totals_.unmerged;  // no room to note it: kept, as past the merge memory
      return true;
    }
    ++totals_.merged;
    return false;
  }

  // From a failed write of the spill on: a second reading of the text must
  // merge what this one merged, without the table, so each merged record's
  // number is noted within the merge budget, from then on as they come, and
  // those before from what the spill holds of them (all but the record that
  // failed it). Where the budget cannot hold those, this feed's tables give
  // their memory to them and start again.
  void start_noting() {
    noting_ = true;
    // A note costs a byte or two and makes a merge; a key, tens of bytes for
    // merges that may never come: the tables leave the notes an eighth.
    budget_.keep_back(8);
    uint64_t numbers[KINDS] = {};
    spill_.decisions([&](int kind, bool merged) {
      const uint64_t number = numbers[kind]++;
      if (!merged || merged_[kind].add(number)) return;
      for (kind_tables& tables : seen_) {
        tables.compact.clear();
        tables.full.clear();
      }
      if (!merged_[kind].add(number)) {
        throw mesh_error("the merge memory cannot hold which records were merged, for a second reading");
      }
    });
  }

  template <typename Record, typename Place>
  void add(solid_kind kind, mesh_size size, const Record& record, Place place) {
    static_assert(sizeof record % sizeof(uint64_t) == 0 && sizeof record <= solid_spill::MOST_BYTES,
                  "a record spills as whole words");
    kind_totals& totals = totals_.kind[kind];
    ++totals.solids;
    totals.vertices += size.vertices;
    totals.triangles += size.triangles;
    const bool taken = format_.take(record, counting_);
    if (counting_) {
      spill_.add(kind, &record, sizeof record);
      if (!noting_ && !spill_.good()) start_noting();
      // Now and then: what this feed alone counted must fit already.
      if (++counted_ % 4096 == 0) format_.check_counted(totals_);
      return;
    }
    if (taken) return;
    place();
    for (float f : mesh_.positions) {
      if (!std::isfinite(f)) throw mesh_error("a coordinate is too large for the mesh's 32-bit floats");
    }
    format_.solid(kind, mesh_);
  }

  const export_options& options_;
  mesh_writer& format_;
  const unit_solids& unit_;
  kind_tables seen_[KINDS];
  merge_log merged_[KINDS];       // in a counting pass: the numbers of the records merged
  uint64_t records_[KINDS] = {};  // of the pass, by kind
  bool replaying_ = false;
  bool noting_ = false;  // in a counting pass: since the spill failed
  merge_budget& budget_;
  solid_spill spill_;  // the solids of the counting pass, for the writing pass
  solid_mesh mesh_;
  mesh_totals totals_{};
  int kind_ = -1;
  bool counting_ = false;
  uint64_t counted_ = 0;
};

// The records some way ahead of those the feed takes, for its look_ahead.
class feed_ahead : public record_sink {
 public:
  explicit feed_ahead(solid_feed& feed) : feed_(feed) {}
  void sphere(const sphere_record& s) override { feed_.look_ahead(SPHERES, s); }
  void cone(const cone_record& c) override { feed_.look_ahead(CONES, c); }
  void polygon(const polygon_record& p) override { feed_.look_ahead(POLYGONS, plate_corners(p)); }

 private:
  solid_feed& feed_;
};

void add_to(mesh_totals& sum, const mesh_totals& part) {
  for (int k = 0; k < KINDS; ++k) {
    sum.kind[k].solids += part.kind[k].solids;
    sum.kind[k].vertices += part.kind[k].vertices;
    sum.kind[k].triangles += part.kind[k].triangles;
  }
  sum.merged += part.merged;
  sum.unmerged += part.unmerged;
  sum.too_small += part.too_small;
}

// Hands each record to the sink for its kind.
class kind_fan : public record_sink {
 public:
  explicit kind_fan(record_pipe* const* by_kind) : by_kind_(by_kind) {}
  void sphere(const sphere_record& s) override { by_kind_[SPHERES]->sphere(s); }
  void cone(const cone_record& c) override { by_kind_[CONES]->cone(c); }
  void polygon(const polygon_record& p) override { by_kind_[POLYGONS]->polygon(p); }

 private:
  record_pipe* const* by_kind_;  // a final class: its calls are direct
};

// Whether the tables told the most records of each kind hold them all in
// merge_bytes, with the eighth left that the notes of what was merged may
// need: only then are they told, since a table made for more keys than it is
// given holds fewer within a budget than one that grows, and a file must merge
// all that its bytes merge through a stream. The cones and the polygons share
// one count.
bool fits_told(const uint64_t* most, uint64_t merge_bytes) {
  uint64_t cones_or_polygons = 0;
  for (const int k : {CONES, POLYGONS}) {
    cones_or_polygons = std::max(cones_or_polygons, record_set::bytes_told((KEY_WORDS[k] + 1) / 2, most[k]));
  }
  const uint64_t need = record_set::bytes_told((KEY_WORDS[SPHERES] + 1) / 2, most[SPHERES]);
  if (need > UINT64_MAX / 2 || cones_or_polygons > UINT64_MAX / 2) return false;
  return need + cones_or_polygons <= merge_bytes - std::min(merge_bytes, (need + cones_or_polygons) / 7);
}

// One pass over input, read on this thread and meshed on one thread per feed:
// one feed of kind (all kinds when below 0), or one feed per kind for a format
// whose kinds lie apart. Returns the feeds' totals, the records left out among them.

mesh_totals read_pass(const vo_source& input, const std::vector<solid_feed*>& feeds, int kind, bool counting,
                      uint64_t merge_bytes) {
  std::vector<std::unique_ptr<solid_filter>> filters;
  std::vector<std::unique_ptr<feed_ahead>> aheads;
  std::vector<std::unique_ptr<record_pipe>> pipes;
  for (size_t i = 0; i < feeds.size(); ++i) {
    feeds[i]->start_pass(feeds.size() == 1 ? kind : int(i), counting);
    filters.push_back(std::make_unique<solid_filter>(*feeds[i]));
    aheads.push_back(std::make_unique<feed_ahead>(*feeds[i]));
    pipes.push_back(
        std::make_unique<record_pipe>(*filters[i], feeds[i]->looks_ahead() ? aheads[i].get() : nullptr));
  }
  vo_summary most;
  if (input.totals_ahead(most)) {
    const uint64_t per_kind[KINDS] = {uint64_t(most.spheres), uint64_t(most.cones), uint64_t(most.polygons)};
    if (fits_told(per_kind, merge_bytes)) {
      for (solid_feed* feed : feeds) feed->expect(per_kind);
    }
  }
  record_pipe* by_kind[KINDS];
  for (int k = 0; k < KINDS; ++k) by_kind[k] = pipes[feeds.size() == 1 ? 0 : size_t(k)].get();
  kind_fan fan(by_kind);
  try {
    input.read(fan);
  } catch (const record_pipe::stopped&) {
    // A meshing side failed; its finish says why.
  }
  mesh_totals totals{};
  for (size_t i = 0; i < feeds.size(); ++i) {
    pipes[i]->finish();
    add_to(totals, feeds[i]->totals());
    totals.left_out += uint64_t(filters[i]->left_out());
  }
  return totals;
}

// The writing pass from the feeds' spills, one thread per feed, as read_pass
// meshes; the counting pass's totals give the records it left out and merged.
mesh_totals replay_pass(std::vector<std::unique_ptr<solid_feed>>& feeds, const mesh_totals& counted) {
  std::vector<std::exception_ptr> failures(feeds.size());
  for (size_t i = 0; i < feeds.size(); ++i) feeds[i]->start_pass(feeds.size() == 1 ? -1 : int(i), false);
  run_side_by_side(feeds.size(), [&feeds, &failures](size_t i) {
    try {
      feeds[i]->replay();
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  mesh_totals totals{};
  for (const std::unique_ptr<solid_feed>& feed : feeds) add_to(totals, feed->totals());
  totals.merged = counted.merged;
  totals.unmerged = counted.unmerged;
  totals.left_out = counted.left_out;
  totals.too_small = counted.too_small;  // never spilled
  return totals;
}

std::vector<solid_feed*> all_of(const std::vector<std::unique_ptr<solid_feed>>& feeds) {
  std::vector<solid_feed*> all;
  all.reserve(feeds.size());
  for (const std::unique_ptr<solid_feed>& feed : feeds) all.push_back(feed.get());
  return all;
}

// The writing pass of a format that takes its kinds one by one, from the feeds'
// spills: feed k holds kind k.
mesh_totals replay_kind_by_kind(std::vector<std::unique_ptr<solid_feed>>& feeds, mesh_writer& format,
                                const mesh_totals& counted) {
  mesh_totals totals{};
  for (int kind = 0; kind < KINDS; ++kind) {
    format.begin_kind(solid_kind(kind));
    feeds[size_t(kind)]->start_pass(kind, false);
    feeds[size_t(kind)]->replay();
    add_to(totals, feeds[size_t(kind)]->totals());
  }
  totals.merged = counted.merged;
  totals.unmerged = counted.unmerged;
  totals.left_out = counted.left_out;
  totals.too_small = counted.too_small;  // never spilled
  return totals;
}

// The most a mesh of input can hold, from its totals line: every record a
// distinct solid with the most triangles its kind has; zeros where the input
// cannot tell before it is read.
mesh_totals most_of(const vo_source& input, const unit_solids& unit) {
  mesh_totals most{};
  vo_summary totals;
  if (!input.totals_ahead(totals)) return most;
  const cone_record capped{{0, 0, 0}, 1, {0, 0, 1}, 1};
  const mesh_size per_kind[KINDS] = {sphere_size(unit), cone_size(unit, capped), plate_size(4)};
  const long long records[KINDS] = {totals.spheres, totals.cones, totals.polygons};
  for (int k = 0; k < KINDS; ++k) {
    most.kind[k].solids = uint64_t(records[k]);
    most.kind[k].vertices = uint64_t(records[k]) * per_kind[k].vertices;
    most.kind[k].triangles = uint64_t(records[k]) * per_kind[k].triangles;
  }
  // One line counts cones and polygons together: either may be all of them.
  const kind_totals& larger =
      per_kind[CONES].triangles >= per_kind[POLYGONS].triangles ? most.kind[CONES] : most.kind[POLYGONS];
  most.kind[CONES] = larger;
  most.kind[POLYGONS] = kind_totals{};
  return most;
}

std::string plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

export_result export_mesh(const vo_source& input, mesh_writer& format, const export_options& options) {
  const unit_solids unit = make_unit_solids(options.resolution);
  merge_budget budget(options.merge_bytes);
  const hash_key key = random_hash_key();
  std::vector<std::unique_ptr<solid_feed>> feeds;
  // A format whose kinds come one by one reads the input once too: a feed per
  // kind keeps its kind's solids apart.
  format.room = options.room;
  bool counting = format.needs_sizes() || format.kind_by_kind() || !format.surely_fits(most_of(input, unit));
  const int feed_count = format.kinds_apart() || format.kind_by_kind() ? KINDS : 1;
  feeds.reserve(size_t(feed_count));
  for (int k = 0; k < feed_count; ++k)
    feeds.push_back(std::make_unique<solid_feed>(options, unit, format, budget, key));
  mesh_totals sizes{};
  std::string not_spilled;
  bool spilled = false;
  if (counting) {
    progress_stage(export_stage::COUNTING);
    input.may_read_again();
    sizes = read_pass(input, all_of(feeds), -1, true, options.merge_bytes);
    spilled = true;
    for (const std::unique_ptr<solid_feed>& feed : feeds) spilled = feed->spilled(not_spilled) && spilled;
    if (!spilled && input.rereadable()) {
      for (const std::unique_ptr<solid_feed>& feed : feeds) feed->keep_notes();
    }
    if (spilled) progress_replay_total(sizes.vertices() + sizes.triangles());
    if (!spilled && !input.rereadable()) {
      throw mesh_error("the solids of an input read once could not be kept for writing (" + not_spilled +
                       ")");
    }
  }
  format.begin(sizes);
  if (counting) progress_stage(export_stage::WRITING);
  mesh_totals written{};
  if (format.kind_by_kind() && spilled) {
    written = replay_kind_by_kind(feeds, format, sizes);
  } else if (format.kind_by_kind()) {
    for (int kind = 0; kind < KINDS; ++kind) {
      format.begin_kind(solid_kind(kind));
      const mesh_totals part =
          read_pass(input, {feeds[size_t(kind)].get()}, kind, false, options.merge_bytes);
      add_to(written, part);
      written.left_out = part.left_out;  // every pass sees every record
    }
    written.merged = sizes.merged;
    written.unmerged = sizes.unmerged;
  } else if (spilled) {
    written = replay_pass(feeds, sizes);
  } else {
    written = read_pass(input, all_of(feeds), -1, false, options.merge_bytes);
    if (counting) {
      // A reading after the counting pass follows its word on what it merged.
      written.merged = sizes.merged;
      written.unmerged = sizes.unmerged;
    }
  }
  if (counting && std::memcmp(&written.kind, &sizes.kind, sizeof sizes.kind) != 0) {
    throw input_changed();
  }
  format.finish();
  std::string summary = plural(written.vertices(), "vertex", "vertices") + ", " +
                        plural(written.triangles(), "face", "faces") + " (" +
                        plural(written.kind[SPHERES].solids, "sphere", "spheres") + ", " +
                        plural(written.kind[CONES].solids, "cone", "cones") + ", " +
                        plural(written.kind[POLYGONS].solids, "polygon", "polygons");
  if (!options.keep_duplicates) {
    summary += "; " + plural(written.merged, "duplicate", "duplicates") + " merged";
    if (written.unmerged != 0) {
      summary +=
          ", " + plural(written.unmerged, "record", "records") + " past the merge memory kept unmerged";
    }
  }
  if (written.too_small != 0) {
    summary += "; " + plural(written.too_small, "solid", "solids") + " too small for 32-bit floats left out";
  }
  return {summary + ")", (long long)written.left_out};
}
