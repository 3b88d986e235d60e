// orbiform-export's meshes of small runs of every shape, read by real programs
// (the Khronos glTF validator, assimp) and read back from their bytes here: every
// solid closed, facing outward and distinct, with the volume of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export_run.h"
#include "mesh_files.h"
#include "tool_process.h"
#include "tool_run.h"

namespace {

// The exporter run without a shell on input and output, with options as words;
// its standard output followed by its standard error.
command_result export_file(const std::string& options, const std::string& input, const std::string& output) {
  // The options string is split into words, so "--resolution 12" becomes two arguments. The input
  // and output paths are added afterwards as whole words, input before output, so they need no
  // quoting here, unlike the paths given to run_command below.
  std::vector<std::string> arguments = words_of(options);
  arguments.push_back(input);
  arguments.push_back(output);
  return run_export(arguments);
}

// Small runs of every shape: both looks, both dialects, plates and a range.
struct shape_run {
  // Becomes the start of a file name in the validator test, where all runs share one directory, so
  // it must differ from run to run.
  const char* name;
  const char* input;
  std::vector<std::string> options;
};

// Where a run uses "-CT" it has to be the last option: the volume test looks only at
// options.back() to decide which dialect to parse.
const shape_run RUNS[] = {
    {"spheres_smooth", "s6\n6\n0.8\n10\n0 0 0\nS", {}},
    {"spheres_beaded", "s6\n6\n0.8\n10\n1 2 3\nB", {}},
    {"spheres_ctds", "s6\n6\n0.8\n10\n0 0 0\n3\n", {"-CT"}},
    {"grids_bars", "g6\n4\n0.5\n0.2\n10\n0 0 0\nG", {}},
    {"grids_plates", "g6\n4\n0.5\n0.2\n10\n0 0 0\nP", {}},
    {"grids_range_bars", "g4\n0\n1\n4\n1\n2\n0.5\n0.25\n10\n1 2 3\nG", {"-XT"}},
    {"grids_range_plates", "g4\n0\n1\n4\n1\n2\n0.5\n0.25\n10\n1 2 3\np", {"-XT"}},
    {"grids_range_ctds", "g4\n0\n1\n4\n1\n2\n0.5\n10\n1 2 3\n", {"-XT", "-CT"}},
    {"spirals_smooth", "pf2\n10\n0.5\n1.5\n0.5\n10\n0 0 0\nS", {}},
    {"spirals_beaded_backwards", "pb2\n10\n0.5\n1.5\n0.5\n10\n0 0 0\nB", {}},
};

const char* const FORMATS[] = {"glb", "ply", "stl", "obj"};  // the PLY before the STL it is compared with

// The counts start at -1, so a summary that could not be read never equals a real count. merged
// starts at 0 because the part about duplicates may be absent.
struct mesh_summary {
  long vertices = -1, faces = -1, spheres = -1, cones = -1, polygons = -1, merged = 0;
};

// "wrote NAME: V vertices, F faces (S spheres, C cones, P polygons; M duplicates merged)"
mesh_summary summary_of(const std::string& output) {
  mesh_summary s;
  // The search for ": " starts at "wrote ", so earlier output is passed over. Without "wrote "
  // both searches give npos and the defaults stay. If the text ends after the polygons, sscanf
  // stops there and merged keeps its 0.
  const size_t at = output.find(": ", output.find("wrote "));
  if (at != std::string::npos)
    std::sscanf(output.c_str() + at, ": %ld vertices, %ld faces (%ld spheres, %ld cones, %ld polygons; %ld",
                &s.vertices, &s.faces, &s.spheres, &s.cones, &s.polygons, &s.merged);
  return s;
}

// Needs a "sphere.vo" in dir already, so run_tool_in must have run on the same directory first.
command_result export_to(const scratch_dir& dir, const std::string& output, const std::string& options) {
  return export_file(options, dir.file("sphere.vo"), dir.file(output));
}

// The number after label in assimp's report.
long count_in(const std::string& report, const std::string& label) {
  // The newline before the label ties it to the start of a line, so the same word inside another
  // line is not taken. A missing label gives -1, which no summary of a successful export equals.
  const size_t at = report.find("\n" + label);
  return at == std::string::npos ? -1 : std::atol(report.c_str() + report.find_first_of("0123456789", at));
}

TEST(MeshExportTest, TheGltfValidatorReportsNoErrorAndNoWarning) {
  const std::string validator = std::string(GLTF_DIR) + "/validate.js";
  if (!missing_program("node", "nodejs").empty() ||
      !std::filesystem::exists(std::string(GLTF_DIR) + "/node_modules/gltf-validator"))
    GTEST_SKIP() << "node or the gltf-validator package is missing (.ci/meshes installs them)";
  // Outlives the loop and gathers the files of all the runs, 10 runs by 5 variants, so that the
  // validator is started once for 50 files. The directory inside the loop holds just one run's
  // records.
  scratch_dir all;
  std::string files;
  for (const shape_run& run : RUNS) {
    scratch_dir dir;
    ASSERT_EQ(run_tool_in(dir, run.input, run.options).status, 0) << run.name;
    const struct {
      const char* suffix;
      const char* options;
    } variants[] = {{"", "--resolution 12"},
                    {"_kept", "--keep-duplicates --resolution 5"},
                    {"_mm", "--scale 25.4 --resolution 3"},
                    {"_instanced", "--instances --resolution 12"},
                    {"_instanced_kept", "--instances --keep-duplicates --scale 25.4 --resolution 3"}};
    for (const auto& variant : variants) {
      const std::string name = std::string(run.name) + variant.suffix + ".glb";
      const command_result exported = export_file(variant.options, dir.file("sphere.vo"), all.file(name));
      ASSERT_EQ(exported.status, 0) << name << ": " << exported.output;
      // These paths do pass through a shell, hence the quotes; the leading space separates each
      // from the one before.
      files += " '" + all.file(name) + "'";
    }
  }
  const command_result report = run_command("node '" + validator + "'" + files);
  EXPECT_EQ(report.status, 0) << report.output;
  // In " 0 errors, 0 warnings" the text " errors, " begins two characters after the start, so the
  // two positions agree only if the first count reported is exactly 0 errors and 0 warnings. "10
  // errors" fails, as no blank stands before its 0. A report with neither text fails too, since
  // npos differs from npos - 2.
  EXPECT_EQ(report.output.find(" 0 errors, 0 warnings"), report.output.find(" errors, ") - 2)
      << report.output;
}

TEST(MeshExportTest, AssimpLoadsEveryFormatWithTheFacesOfTheSummary) {
  if (const std::string why = missing_program("assimp", "assimp-utils"); !why.empty()) GTEST_SKIP() << why;
  for (const shape_run& run : RUNS) {
    scratch_dir dir;
    ASSERT_EQ(run_tool_in(dir, run.input, run.options).status, 0) << run.name;
    for (const char* format : FORMATS) {
      const std::string name = std::string("mesh.") + format;
      const command_result exported = export_to(dir, name, "--resolution 10");
      ASSERT_EQ(exported.status, 0) << run.name << " " << format << ": " << exported.output;
      // The exporter's own count is the expected value, so this test checks that file and summary
      // agree; the volume test below checks the geometry itself.
      const mesh_summary summary = summary_of(exported.output);
      const command_result info = run_command("assimp info '" + dir.file(name) + "'");
      ASSERT_EQ(info.status, 0) << run.name << " " << format << ": " << info.output;
      EXPECT_EQ(count_in(info.output, "Faces:"), summary.faces)
          << run.name << " " << format << ": " << info.output;
      // assimp joins vertices of equal position and normal: as many as written
      // where nothing else coincides, fewer in an STL, which repeats its corners.
      if (format != std::string("stl")) {
        EXPECT_LE(count_in(info.output, "Vertices:"), summary.vertices) << run.name << " " << format;
      }
    }
  }
}

// The records of a "sphere.vo" that make solids, each solid once: a sphere as
// its centre and radius, a cone as its two ends in a fixed order.
struct record_volumes {
  double total = 0;
  long solids = 0;
};

// Works on the printed numbers, so two records are the same solid when their three-decimal texts
// give equal values. Sphere keys have 4 numbers and cone keys 8, so both kinds can share one set
// without clashing. Polygon lines match neither branch and add nothing.
record_volumes distinct_volumes(const std::string& file, bool ctds) {
  const double pi = std::acos(-1.0);
  std::set<std::vector<double>> seen;
  record_volumes volumes;
  for (const std::string& line : body_lines(file)) {
    std::vector<double> n = numbers_in(line);
    // A CTDS record has no keyword and is known by its four numbers: centre, then radius. The
    // corner that closes a CTDS cell repeats an earlier record and is dropped by the set.
    if (line.find("sphere") != std::string::npos || (ctds && n.size() == 4)) {
      if (n[3] > 0 && seen.insert(n).second) volumes.total += 4.0 / 3.0 * pi * n[3] * n[3] * n[3];
    } else if (line.find("cone") != std::string::npos) {
      // The numbers of a cone are base 0 to 2, base radius 3, apex 4 to 6, apex radius 7; h is the
      // distance between the two ends.
      const double h = std::sqrt((n[4] - n[0]) * (n[4] - n[0]) + (n[5] - n[1]) * (n[5] - n[1]) +
                                 (n[6] - n[2]) * (n[6] - n[2]));
      // One radius may be 0, which gives a pointed cone. Two zero radii, a negative radius or a
      // zero length enclose nothing and are not counted.
      const bool solid = h > 0 && n[3] >= 0 && n[7] >= 0 && n[3] + n[7] > 0;
      // Neighbouring cells of bars write their shared edge in opposite directions, B to C in one
      // and A to D in the next, so the swapped record must count as already seen. The volume is
      // that of a cut cone: with both radii 0.25 the bracket is 3 * 0.0625, and the result is pi *
      // h * 0.0625, a cylinder.
      std::vector<double> reversed = {n[4], n[5], n[6], n[7], n[0], n[1], n[2], n[3]};
      if (solid && seen.count(reversed) == 0 && seen.insert(n).second)
        volumes.total += pi * h / 3 * (n[3] * n[3] + n[3] * n[7] + n[7] * n[7]);
    }
  }
  volumes.solids = long(seen.size());
  return volumes;
}

// The expected solids come from the tool's records and the found ones from the exported bytes, so
// neither side relies on the exporter's own geometry. The summary is checked against the bytes as
// well.
TEST(MeshExportTest, EverySolidOfEveryShapeIsClosedOutwardAndDistinctWithTheRecordsVolume) {
  for (const shape_run& run : RUNS) {
    scratch_dir dir;
    const tool_result made = run_tool_in(dir, run.input, run.options);
    ASSERT_EQ(made.status, 0) << run.name;
    const bool ctds = !run.options.empty() && run.options.back() == "-CT";
    const record_volumes records = distinct_volumes(made.file, ctds);
    // Declared outside the format loop because the PLY pass fills it and the later STL pass reads
    // it.
    std::vector<std::array<point3, 3>> ply_triangles;
    for (const char* format : FORMATS) {
      const std::string name = std::string("mesh.") + format;
      const command_result exported = export_to(dir, name, "--resolution 12");
      ASSERT_EQ(exported.status, 0) << exported.output;
      const mesh_summary summary = summary_of(exported.output);
      const std::string bytes = read_file(dir.file(name));
      std::string problem;
      std::vector<read_mesh> meshes;
      if (format == std::string("glb")) meshes = read_glb(bytes, problem);
      if (format == std::string("ply")) meshes = {read_ply(bytes, problem)};
      if (format == std::string("obj")) {
        meshes = read_obj(bytes, problem);
        // OBJ's own numbers join each solid: every position of a solid written once.
        long joined = 0;
        for (const solid_shape& solid : obj_solids(bytes, problem)) {
          ++joined;
          // A set shorter than the list means that a position was written twice within one solid.
          const std::set<point3> distinct(solid.positions.begin(), solid.positions.end());
          EXPECT_EQ(distinct.size(), solid.positions.size()) << run.name << " obj solid " << joined;
          // Plates have at most two triangles and are open sheets, so the test for closedness
          // would fail on them.
          if (solid.triangles.size() > 2) {
            EXPECT_TRUE(is_closed(solid)) << run.name << " obj solid " << joined;
          }
        }
        EXPECT_EQ(joined, summary.spheres + summary.cones + summary.polygons) << run.name;
      }
      if (format == std::string("stl")) {
        // The STL holds the PLY's triangles, both z up (the STL's in file
        // order, the PLY's kind by kind): the PLY's solids stand for its own.
        const read_mesh stl = read_stl(bytes, problem);
        // The STL's positions are taken three at a time, one triangle each, without an index.
        std::vector<std::array<point3, 3>> stl_triangles;
        for (size_t t = 0; t + 2 < stl.positions.size(); t += 3)
          stl_triangles.push_back({stl.positions[t], stl.positions[t + 1], stl.positions[t + 2]});
        // Sorting removes the order of the triangles but not that of the corners within each.
        // Equality therefore also demands the same winding, the same first corner and exactly
        // equal coordinates.
        std::sort(stl_triangles.begin(), stl_triangles.end());
        std::sort(ply_triangles.begin(), ply_triangles.end());
        EXPECT_TRUE(stl_triangles == ply_triangles) << run.name;
        EXPECT_EQ(long(stl.triangles.size()), summary.faces) << run.name;
        continue;
      }
      EXPECT_EQ(problem, "") << run.name << " " << format;
      long solids = 0, plates = 0, triangles = 0;
      // Sums the closed solids only. With its corners on the surface, a twelve-sided prism fills 3
      // / pi, about 0.955, of its cylinder, and a sphere of twelve segments and six bands about
      // 0.89 of the ball, so the lower bound of 0.85 leaves room for both.
      double volume = 0;
      std::set<std::vector<point3>> seen;
      for (const read_mesh& mesh : meshes) {
        triangles += long(mesh.triangles.size());
        if (format == std::string("ply")) {
          for (const auto& t : mesh.triangles)
            ply_triangles.push_back({mesh.positions[t[0]], mesh.positions[t[1]], mesh.positions[t[2]]});
        }
        for (solid_shape& solid : solids_of(mesh)) {
          ++solids;
          EXPECT_TRUE(normals_face_out(solid)) << run.name << " " << format << " solid " << solids;
          if (solid.triangles.size() <= 2) {
            ++plates;
          } else {
            EXPECT_TRUE(is_closed(solid)) << run.name << " " << format << " solid " << solids;
            const double v = signed_volume(solid);
            EXPECT_GT(v, 0) << run.name << " " << format << " solid " << solids;
            volume += v;
          }
          // Must come after the checks above: the triangles refer to positions by index, and
          // sorting breaks that link. Sorted, the positions identify a solid whatever order its
          // vertices were written in.
          std::sort(solid.positions.begin(), solid.positions.end());
          EXPECT_TRUE(seen.insert(solid.positions).second) << run.name << " " << format << ": a solid twice";
        }
      }
      EXPECT_EQ(triangles, summary.faces) << run.name << " " << format;
      EXPECT_EQ(solids, summary.spheres + summary.cones + summary.polygons) << run.name << " " << format;
      EXPECT_EQ(solids - plates, records.solids) << run.name << " " << format;
      // Twelve segments round and six bands hold a little less than the solids.
      EXPECT_GE(volume, 0.85 * records.total) << run.name << " " << format;
      EXPECT_LE(volume, records.total) << run.name << " " << format;
      // A run of plates has no solids and a total of 0, so the two bounds above already force its
      // volume to 0, and a demand for more than 0 would fail.
      if (records.solids > 0) {
        EXPECT_GT(volume, 0) << run.name << " " << format;
      }
    }
  }
}

// A solid as its size and place, to match one file's solids with another's.
struct solid_place {
  double volume, area;  // signed volume; area of the triangles, plates' too
  point3 centre;        // of its distinct positions
  bool closed, outward;
};

// Flattens all meshes into one list, so files that divide their solids among meshes differently
// can still be compared.
std::vector<solid_place> places_of(const std::vector<read_mesh>& meshes) {
  std::vector<solid_place> places;
  for (const read_mesh& mesh : meshes) {
    for (const solid_shape& solid : solids_of(mesh)) {
      solid_place place{0, 0, {0, 0, 0}, is_closed(solid), normals_face_out(solid)};
      // Plates keep volume 0, since an open sheet encloses none.
      if (solid.triangles.size() > 2) place.volume = signed_volume(solid);
      for (const auto& t : solid.triangles) {
        const point3 &a = solid.positions[t[0]], &b = solid.positions[t[1]], &c = solid.positions[t[2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                     v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // Half the length of the cross product of two edges. It is positive whichever way the
        // triangle winds, so plates too have a size to be matched by.
        place.area +=
            0.5 * std::sqrt(std::pow(u[1] * v[2] - u[2] * v[1], 2) + std::pow(u[2] * v[0] - u[0] * v[2], 2) +
                            std::pow(u[0] * v[1] - u[1] * v[0], 2));
      }
      for (const point3& p : solid.positions) {
        // The mean of the corners, not the centre of mass. Each term is divided before it is
        // added, so the sum stays near the size of the coordinates.
        for (size_t k = 0; k < 3; ++k) place.centre[k] += p[k] / float(solid.positions.size());
      }
      places.push_back(place);
    }
  }
  return places;
}

// Exports the same records twice, with and without --instances, and pairs the solids one to one by
// place and size, because the two files need not list them in the same order.
TEST(MeshExportTest, TheInstancedGlbHoldsThePlainGlbsSolidsWithTheExtensionRequired) {
  for (const shape_run& run : RUNS) {
    for (const char* options : {"--resolution 12", "--resolution 5 --keep-duplicates --scale 25.4"}) {
      scratch_dir dir;
      ASSERT_EQ(run_tool_in(dir, run.input, run.options).status, 0) << run.name;
      const command_result plain = export_to(dir, "plain.glb", options);
      const command_result instanced = export_to(dir, "instanced.glb", std::string(options) + " --instances");
      ASSERT_EQ(plain.status, 0) << plain.output;
      ASSERT_EQ(instanced.status, 0) << instanced.output;
      std::string problem;
      const std::string plain_bytes = read_file(dir.file("plain.glb"));
      const std::string bytes = read_file(dir.file("instanced.glb"));
      const std::vector<read_mesh> plain_meshes = read_glb(plain_bytes, problem);
      const std::vector<read_mesh> meshes = read_glb(bytes, problem);
      EXPECT_EQ(problem, "") << run.name;
      // Instances of spheres and cylinders, and the extension required exactly then.
      long vertices = -1, faces = -1, instances = -1, spheres = -1, cones = -1;
      // Read here rather than by summary_of, whose pattern expects the bracket right after the
      // faces and would stop at the instances count.
      const size_t at = instanced.output.find(": ", instanced.output.find("wrote "));
      ASSERT_NE(at, std::string::npos) << instanced.output;
      std::sscanf(instanced.output.c_str() + at,
                  ": %ld vertices, %ld faces, %ld instances (%ld spheres, %ld cones", &vertices, &faces,
                  &instances, &spheres, &cones);
      long cylinders = 0;
      // Only the mesh named "cylinders" is counted, so cones that are not instanced, such as those
      // with two different radii, may be in the file without upsetting the sum.
      for (const read_mesh& mesh : meshes)
        cylinders += mesh.name == "cylinders" ? long(solids_of(mesh).size()) : 0;
      EXPECT_EQ(instances, spheres + cylinders) << run.name << ": " << instanced.output;
      const bool required =
          bytes.find("\"extensionsRequired\":[\"EXT_mesh_gpu_instancing\"]") != std::string::npos;
      // Checked both ways: a run of plates has no instances and must not require the extension.
      EXPECT_EQ(required, instances > 0) << run.name;
      // The same solids in the same places, closed and facing outward.
      const std::vector<solid_place> want = places_of(plain_meshes);
      std::vector<solid_place> got = places_of(meshes);
      // Stops here on a difference, because the loop takes one solid out of got for each one
      // wanted and relies on got not running empty.
      ASSERT_EQ(got.size(), want.size()) << run.name;
      for (size_t i = 0; i < want.size(); ++i) {
        // The instanced solid nearest this one in place and size.
        const auto apart = [&](const solid_place& g) {
          // Adds a distance to a difference of areas. This serves only to rank candidates and to
          // tell apart solids that share a centre; the real tolerances follow below.
          return std::hypot(g.centre[0] - want[i].centre[0], g.centre[1] - want[i].centre[1],
                            g.centre[2] - want[i].centre[2]) +
                 std::fabs(g.area - want[i].area);
        };
        const auto nearest =
            std::min_element(got.begin(), got.end(),
                             [&](const solid_place& a, const solid_place& b) { return apart(a) < apart(b); });
        ASSERT_NE(nearest, got.end());
        // Copied before the erase, which invalidates the iterator. Removing the match keeps one
        // instanced solid from answering for two plain ones, which matters with --keep-duplicates,
        // where equal solids repeat.
        const solid_place match = *nearest;
        got.erase(nearest);
        // The root of an area is a length, so the tolerance grows with the solid and with --scale.
        // A sphere of radius 0.8 has an area of about 8 and a size of about 2.8, which allows
        // 0.000028.
        const double size = std::sqrt(want[i].area);
        for (size_t k = 0; k < 3; ++k)
          EXPECT_NEAR(match.centre[k], want[i].centre[k], 1e-5 * size) << run.name;
        // For a plate the tolerance is 0, which holds because places_of leaves both volumes at
        // exactly 0.
        EXPECT_NEAR(match.volume, want[i].volume, 1e-4 * std::fabs(want[i].volume)) << run.name << " " << i;
        EXPECT_NEAR(match.area, want[i].area, 1e-4 * want[i].area) << run.name << " " << i;
        EXPECT_EQ(match.closed, want[i].closed) << run.name << " " << i;
        EXPECT_TRUE(match.outward) << run.name << " " << i;
      }
    }
  }
}

// A shape large enough that the meshing threads of a format whose kinds lie
// apart overlap, and that a format wanting its kinds together would be handed
// them at once from several: every run writes the same bytes, its summary's
// faces, on every machine and every try.
TEST(MeshExportTest, AShapeLargeEnoughForTheThreadsToOverlapWritesTheSameBytesEveryRun) {
  scratch_dir dir;
  ASSERT_EQ(run_tool_in(dir, "s96\n100\n0.5\n10\n0 0 0\nS", {}).status, 0);
  for (const char* format : FORMATS) {
    SCOPED_TRACE(format);
    std::string first;
    for (int run = 0; run < 3; ++run) {
      const std::string name = std::string("mesh.") + format;
      const command_result exported = export_to(dir, name, "--resolution 6 --keep-duplicates");
      ASSERT_EQ(exported.status, 0) << exported.output;
      EXPECT_GT(summary_of(exported.output).spheres, 9000) << exported.output;
      const std::string bytes = read_file(dir.file(name));
      if (run == 0) {
        first = bytes;
      } else {
        ASSERT_TRUE(bytes == first) << "run " << run;
      }
    }
    if (format == std::string("stl")) {
      std::string problem;
      const read_mesh stl = read_stl(first, problem);
      EXPECT_EQ(problem, "");
      EXPECT_EQ(long(stl.triangles.size()),
                summary_of(export_to(dir, "again.stl", "--resolution 6 --keep-duplicates").output).faces);
    }
  }
}

}  // namespace
