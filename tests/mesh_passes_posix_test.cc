// The passes over the input, from a file and from a stream that cannot seek:
// the text read again where the temporary file of the solids cannot be made
// ($TMPDIR, as POSIX names it), the same duplicates merged either way, and the
// merge memory's bounds.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "export/mesh/mesh_export.h"
#include "tool_run.h"

namespace {

// A format that keeps each solid's kind and first position, and may do
// something of its own between the counting and the writing pass.
class kept_solids : public mesh_writer {
 public:
  kept_solids(bool kind_by_kind, std::function<void()> between = {})
      : kind_by_kind_(kind_by_kind), between_(std::move(between)) {}
  bool needs_sizes() const override { return true; }
  bool kind_by_kind() const override { return kind_by_kind_; }
  void begin(const mesh_totals&) override {
    if (between_) between_();
  }
  void solid(solid_kind kind, const solid_mesh& mesh) override {
    solids.push_back({float(kind), mesh.positions[0], mesh.positions[1], mesh.positions[2]});
  }
  void finish() override {}
  std::vector<std::vector<float>> solids;

 private:
  bool kind_by_kind_;
  std::function<void()> between_;
};

// TMPDIR set for a while, to a place where no file can be made.
class scratch_nowhere {
 public:
  scratch_nowhere() {
    if (const char* before = std::getenv("TMPDIR")) before_ = before, had_ = true;
    setenv("TMPDIR", "/nonexistent/scratch", 1);
  }
  ~scratch_nowhere() {
    if (had_) {
      setenv("TMPDIR", before_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::string before_;
  bool had_ = false;
};

std::string scene_of(const std::vector<std::string>& records, int spheres, int others) {
  std::string file = "\r\n/*\r\n*/";
  for (const std::string& record : records) file += "\r\n" + record;
  return file + "\r\n\r\n// TOTAL # SPHERES  = " + std::to_string(spheres) +
         "\r\n// TOTAL # CONES OR POLYGONS = " + std::to_string(others);
}

// Spheres and cones, every third a repeat of an earlier one.
std::string repeating_scene(int count) {
  std::vector<std::string> records;
  char line[200];
  for (int i = 0; i < count; ++i) {
    const int n = i % 3 == 2 ? i - 1 : i;
    std::snprintf(line, sizeof line, "sphere { center %8.3f   0.000   0.000 radius  0.500 }", n * 1.0);
    records.push_back(line);
    std::snprintf(
        line, sizeof line,
        "cone { base %8.3f   0.000   0.000  base_radius  0.500  apex %8.3f   0.000   1.000  apex_radius  "
        "0.500 }",
        n * 1.0, n * 1.0);
    records.push_back(line);
  }
  return scene_of(records, count, count);
}

struct exported {
  std::string summary;
  std::vector<std::vector<float>> solids;
};

// path's export through format, read as a file that can seek or as a stream.
exported export_of(const std::string& path, kept_solids& format, bool seekable, uint64_t merge_bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr) << path;
  export_options options;
  options.resolution = 3;
  options.merge_bytes = merge_bytes;
  exported result;
  try {
    result.summary = export_mesh(vo_source(file, seekable), format, options).summary;
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::fclose(file);
  result.solids = format.solids;
  return result;
}

struct mesh_summary {
  long spheres = -1, cones = -1, merged = 0;
};

// "V vertices, F faces (S spheres, C cones, P polygons; M duplicates merged...)"
mesh_summary summary_of(const std::string& summary) {
  mesh_summary s;
  long vertices, faces, polygons;
  std::sscanf(summary.c_str(), "%ld vertices, %ld faces (%ld spheres, %ld cones, %ld polygons; %ld",
              &vertices, &faces, &s.spheres, &s.cones, &polygons, &s.merged);
  return s;
}

uint64_t merged_in(const std::string& summary) {
  const size_t at = summary.find(" duplicate");
  return at == std::string::npos
             ? 0
             : std::strtoull(summary.c_str() + summary.rfind(' ', at - 1) + 1, nullptr, 10);
}

// How the temporary file of the solids fails: not made at all, or cut off
// after a write or two (a file size limit, as a small $TMPDIR would).
enum class scratch { made, nowhere, full_at_once, full_midway };

exported export_with(scratch how, const std::string& path, bool kind_by_kind, uint64_t budget) {
  kept_solids format(kind_by_kind);
  if (how == scratch::made) return export_of(path, format, true, budget);
  if (how == scratch::nowhere) {
    scratch_nowhere nowhere;
    return export_of(path, format, true, budget);
  }
  rlimit before;
  getrlimit(RLIMIT_FSIZE, &before);
  const rlimit limit{how == scratch::full_at_once ? 0 : rlim_t(1100) << 10, before.rlim_max};
  const auto signal_before = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  exported result;
  try {
    result = export_of(path, format, true, budget);
  } catch (...) {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal_before);
    throw;
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal_before);
  return result;
}

// Read again, a file merges what its counting pass merged, however the spill
// failed; with the memory to note them all, exactly what the spill would have.
TEST(MeshPassesTest, AFileReadAgainMergesWhatItsCountingPassMerged) {
  // Each repeat after its first, or every sphere once and then all again, so
  // that the tables fill before the first repeat comes.
  std::vector<std::string> twice;
  char line[100];
  for (int i = 0; i < 40000; ++i) {
    std::snprintf(line, sizeof line, "sphere { center %8.3f 0 0 radius 1 }", (i % 20000) * 1.0);
    twice.push_back(line);
  }
  scratch_dir dir;
  for (const bool later : {false, true}) {
    write_file(dir.file("in.vo"),
               later ? scene_of(twice, 40000, 0) : repeating_scene(30000));  // a spill of 2.2 MB
    for (const uint64_t budget : {uint64_t(0), uint64_t(100000), uint64_t(64) << 20}) {
      for (const bool kind_by_kind : {false, true}) {
        const exported spilled = export_with(scratch::made, dir.file("in.vo"), kind_by_kind, budget);
        for (const scratch how : {scratch::nowhere, scratch::full_at_once, scratch::full_midway}) {
          SCOPED_TRACE(std::to_string(budget) + (kind_by_kind ? " kind by kind, " : ", ") +
                       std::to_string(int(how)) + (later ? ", repeats later" : ""));
          exported reread;
          try {
            reread = export_with(how, dir.file("in.vo"), kind_by_kind, budget);
          } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            continue;
          }
          // Under a tight budget, shared by a thread per kind, what merges may
          // differ from run to run; what is written is what was counted.
          const mesh_summary got = summary_of(reread.summary);
          EXPECT_EQ(got.spheres + got.cones, long(reread.solids.size())) << reread.summary;
          // The tables leave the notes a part of the budget: what merges with
          // them is no less than half of what merges without.
          if (!kind_by_kind) {
            EXPECT_GE(2 * got.merged, summary_of(spilled.summary).merged) << reread.summary;
          }
          if (budget == (uint64_t(64) << 20)) {
            EXPECT_EQ(reread.summary, spilled.summary);
            EXPECT_TRUE(reread.solids == spilled.solids);
            EXPECT_EQ(summary_of(spilled.summary).merged, 20000) << spilled.summary;
          }
        }
      }
    }
  }
}

TEST(MeshPassesTest, AFileRewrittenBetweenThePassesIsRefusedEvenWithTheSameCounts) {
  scratch_dir dir;
  const std::string before = repeating_scene(30);
  std::string after = before;
  after.replace(after.find("  28.000"), 8, "  99.000");  // a sphere moved
  for (const bool kind_by_kind : {false, true}) {
    for (const bool rewritten : {false, true}) {
      SCOPED_TRACE(std::string(kind_by_kind ? "kind by kind" : "all kinds") +
                   (rewritten ? ", rewritten" : ""));
      write_file(dir.file("in.vo"), before);
      kept_solids format(kind_by_kind, [&] { write_file(dir.file("in.vo"), rewritten ? after : before); });
      scratch_nowhere nowhere;
      if (!rewritten) {
        EXPECT_EQ(merged_in(export_of(dir.file("in.vo"), format, true, 1 << 20).summary), 20u);
        continue;
      }
      try {
        export_of(dir.file("in.vo"), format, true, 1 << 20);
        ADD_FAILURE() << "a rewritten input was exported";
      } catch (const input_changed& error) {
        EXPECT_STREQ(error.what(), "changed while it was read");
      }
    }
  }
}

// What a seekable file's totals tell beforehand never costs it merges that the
// same bytes through a stream make: a kind without records takes no memory, and
// no table takes more than growing would have.
TEST(MeshPassesTest, AFileMergesAtLeastAsManyAsAStreamOfItsBytesWithinTheBudget) {
  std::vector<std::string> plates;
  char line[300];
  for (int i = 0; i < 70000; ++i) {
    const double x = (i % 35000) * 0.001;
    std::snprintf(
        line, sizeof line,
        "polygon {\r\npoints 4\r\nvertex %.3f 0 0\r\nvertex %.3f 1 0\r\nvertex %.3f 1 1\r\nvertex %.3f 0 "
        "1\r\n}",
        x, x, x, x);
    plates.push_back(line);
  }
  struct merge_case {
    const char* what;
    std::string bytes;
    uint64_t budget;
  };
  const merge_case cases[] = {
      {"35,000 plates twice in 2 MiB", scene_of(plates, 0, 70000), uint64_t(2) << 20},
      {"spheres and cones in 256 KiB", repeating_scene(30000), uint64_t(256) << 10},
      {"spheres and cones in 1 MiB", repeating_scene(30000), uint64_t(1) << 20},
  };
  scratch_dir dir;
  for (const merge_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir.file("in.vo"), c.bytes);
    kept_solids file_format(false), stream_format(false);
    const uint64_t from_file = merged_in(export_of(dir.file("in.vo"), file_format, true, c.budget).summary);
    const uint64_t from_stream =
        merged_in(export_of(dir.file("in.vo"), stream_format, false, c.budget).summary);
    EXPECT_GT(from_stream, 0u);
    EXPECT_GE(from_file, from_stream);
  }
}

// Keys of whole thousandths, as the file spells nearly all numbers, take half
// the memory of the numbers' bits: a budget that holds them compact merges
// every repeat.
TEST(MeshPassesTest, KeysOfTheFilesThousandthsAreKeptCompact) {
  std::vector<std::string> spheres;
  char line[200];
  for (int i = 0; i < 40000; ++i) {
    std::snprintf(line, sizeof line, "sphere { center %.3f %.3f 0.000 radius 0.500 }", (i % 20000) * 0.001,
                  (i % 20000) * -0.002);
    spheres.push_back(line);
  }
  scratch_dir dir;
  write_file(dir.file("in.vo"), scene_of(spheres, 40000, 0));
  for (const bool seekable : {true, false}) {
    kept_solids format(false);
    const std::string summary = export_of(dir.file("in.vo"), format, seekable, 768 << 10).summary;
    EXPECT_NE(summary.find("; 20000 duplicates merged)"), std::string::npos) << summary;
  }
}

}  // namespace
