// The passes over the input: a counting pass for the formats that need their
// sizes first, which keeps the solids for the writing pass in a temporary file,
// then one writing pass, or one per kind.
#include "export/mesh_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "export/geometry.h"
#include "export/record_pipe.h"
#include "export/record_set.h"
#include "export/solid_spill.h"

namespace {

constexpr size_t SPHERE_WORDS = 4, CONE_WORDS = 8, PLATE_WORDS = 13;
static_assert(sizeof(sphere_record) == SPHERE_WORDS * sizeof(uint64_t), "a sphere's key is its four numbers");
static_assert(sizeof(cone_record) == CONE_WORDS * sizeof(uint64_t), "a cone's key is its eight numbers");

// The words of numbers bit for bit, but for the sign of zero: "-0.000" in the
// file is the same place as "0.000", and its solid the same solid.
void key_words(const double* numbers, size_t n, uint64_t* key) {
  for (size_t i = 0; i < n; ++i) {
    const double number = numbers[i] + 0.0;
    std::memcpy(&key[i], &number, sizeof number);
  }
}

// The key each solid is known by, in PLATE_WORDS words at most.
void key_of(const sphere_record& s, uint64_t* key) {
  double numbers[SPHERE_WORDS];
  std::memcpy(numbers, &s, sizeof s);
  key_words(numbers, SPHERE_WORDS, key);
}

// A cone by its two ends in a fixed order, so a cone written from either end is
// one solid.
void key_of(const cone_record& c, uint64_t* key) {
  double numbers[CONE_WORDS];
  std::memcpy(numbers, &c, sizeof c);
  uint64_t reversed[CONE_WORDS];
  key_words(numbers, CONE_WORDS, key);
  std::rotate_copy(key, key + CONE_WORDS / 2, key + CONE_WORDS, reversed);
  if (std::lexicographical_compare(reversed, reversed + CONE_WORDS, key, key + CONE_WORDS))
    std::copy(reversed, reversed + CONE_WORDS, key);
}

// A plate by its outline: its corner count and corners, zeros after.
void key_of(const plate_outline& p, uint64_t* key) {
  double numbers[PLATE_WORDS] = {double(p.size())};
  std::memcpy(numbers + 1, p.corner, p.size() * sizeof(vec3));
  key_words(numbers, PLATE_WORDS, key);
}

class solid_feed : public solid_sink {
 public:
  solid_feed(const export_options& options, const unit_solids& unit, mesh_format& format)
      : options_(options), format_(format), unit_(unit) {}

  // A pass over the solids of one kind, or of all (kind < 0), counting or writing.
  // A writing pass after a counting pass takes the counting pass's word on which
  // records come first, so the table is built once and is gone while writing.
  void start_pass(int kind, bool counting) {
    const bool counted_before = counting_;
    kind_ = kind;
    counting_ = counting;
    totals_ = mesh_totals{};
    replaying_ = counted_before && !counting;
    for (int k = 0; k < KINDS; ++k) {
      seen_[k].clear();
      records_[k] = 0;
      next_first_[k] = 0;
      if (!replaying_) firsts_[k].clear();
    }
    if (counting) spill_.restart();
  }
  // Whether the counting pass's solids are all in the spill, for replay.
  bool spilled() { return spill_.complete(); }

  // The writing pass from the spill of the counting pass, after start_pass.
  void replay() {
    for (std::vector<uint64_t>& firsts : firsts_) std::vector<uint64_t>().swap(firsts);
    spill_.replay([&](int kind, const uint64_t* words) {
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
    uint64_t key[PLATE_WORDS];
    key_of(record, key);
    seen_[kind].prefetch(key);
  }

 private:
  void add_sphere(const sphere_record& s) {
    add(SPHERES, sphere_size(unit_), s, [&] { place_sphere(unit_, s, options_.scale, mesh_); });
  }
  void add_cone(const cone_record& c) {
    add(CONES, cone_size(unit_, c), c, [&] { place_cone(unit_, c, options_.scale, mesh_); });
  }
  void add_plate(const plate_outline& corners) {
    add(POLYGONS, plate_size(corners.size()), corners,
        [&] { place_plate(corners.corner, corners.size(), options_.scale, mesh_); });
  }

  bool wanted(solid_kind kind) const { return kind_ < 0 || kind_ == kind; }

  template <typename Record>
  bool first_time(solid_kind kind, const Record& record) {
    if (options_.keep_duplicates) return true;
    const uint64_t number = records_[kind]++;
    if (replaying_) {
      const std::vector<uint64_t>& firsts = firsts_[kind];
      const bool first = next_first_[kind] < firsts.size() && firsts[next_first_[kind]] == number;
      next_first_[kind] += first;
      totals_.merged += !first;
      return first;
    }
    uint64_t key[PLATE_WORDS];
    key_of(record, key);
    if (seen_[kind].insert(key)) {
      if (counting_) firsts_[kind].push_back(number);
      return true;
    }
    ++totals_.merged;
    return false;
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
  mesh_format& format_;
  const unit_solids& unit_;
  record_set seen_[KINDS] = {record_set(SPHERE_WORDS), record_set(CONE_WORDS), record_set(PLATE_WORDS)};
  std::vector<uint64_t> firsts_[KINDS];  // in a counting pass: the numbers of the records seen first
  uint64_t records_[KINDS] = {};         // of the pass, by kind
  size_t next_first_[KINDS] = {};
  bool replaying_ = false;
  solid_spill spill_;  // the solids of the counting pass, for the writing pass
  solid_mesh mesh_;
  mesh_totals totals_{};
  int kind_ = -1;
  bool counting_ = false;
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

// One pass over input, read on this thread and meshed on one thread per feed:
// one feed of kind (all kinds when below 0), or one feed per kind for a format
// whose kinds lie apart. Returns the feeds' totals, the records left out among them.
mesh_totals read_pass(const vo_source& input, std::vector<std::unique_ptr<solid_feed>>& feeds, int kind,
                      bool counting) {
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
  std::vector<std::thread> threads;
  for (size_t i = 0; i < feeds.size(); ++i) {
    feeds[i]->start_pass(feeds.size() == 1 ? -1 : int(i), false);
    threads.emplace_back([&feeds, &failures, i] {
      try {
        feeds[i]->replay();
      } catch (...) {
        failures[i] = std::current_exception();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  mesh_totals totals{};
  for (const std::unique_ptr<solid_feed>& feed : feeds) add_to(totals, feed->totals());
  totals.merged = counted.merged;
  totals.left_out = counted.left_out;
  return totals;
}

}  // namespace

export_result export_mesh(const vo_source& input, mesh_format& format, const export_options& options) {
  const unit_solids unit = make_unit_solids(options.resolution);
  std::vector<std::unique_ptr<solid_feed>> feeds;
  const int feed_count = format.kinds_apart() ? KINDS : 1;
  feeds.reserve(size_t(feed_count));
  for (int k = 0; k < feed_count; ++k) feeds.push_back(std::make_unique<solid_feed>(options, unit, format));
  mesh_totals sizes{};
  if (format.needs_sizes()) sizes = read_pass(input, feeds, -1, true);
  format.begin(sizes);
  mesh_totals written{};
  if (format.kind_by_kind()) {
    for (int kind = 0; kind < KINDS; ++kind) {
      format.begin_kind(solid_kind(kind));
      const mesh_totals part = read_pass(input, feeds, kind, false);
      add_to(written, part);
      written.left_out = part.left_out;  // every pass sees every record
    }
  } else if (format.needs_sizes() &&
             std::all_of(feeds.begin(), feeds.end(),
                         [](const std::unique_ptr<solid_feed>& f) { return f->spilled(); })) {
    written = replay_pass(feeds, sizes);
  } else {
    written = read_pass(input, feeds, -1, false);
  }
  if (format.needs_sizes() && std::memcmp(&written.kind, &sizes.kind, sizeof sizes.kind) != 0) {
    throw mesh_error("the input changed while it was read");
  }
  format.finish();
  std::string summary = std::to_string(written.vertices()) + " vertices, " +
                        std::to_string(written.triangles()) + " faces (" +
                        std::to_string(written.kind[SPHERES].solids) + " spheres, " +
                        std::to_string(written.kind[CONES].solids) + " cones, " +
                        std::to_string(written.kind[POLYGONS].solids) + " polygons";
  if (!options.keep_duplicates) summary += "; " + std::to_string(written.merged) + " duplicates merged";
  return {summary + ")", (long long)written.left_out};
}
