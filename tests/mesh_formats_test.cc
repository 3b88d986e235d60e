// The mesh formats, read back from their bytes: every solid closed and facing
// outward with about its volume, normals of unit length on the outer side, the
// file's axes and scale, and exact duplicates merged.
#include "export/formats/mesh_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/mesh/mesh_format.h"
#include "mesh_files.h"

namespace {

const double PI = std::acos(-1.0);

// A scene-dialect file of the record lines given, with their totals.
std::string scene_file(const std::vector<std::string>& records) {
  int spheres = 0, others = 0;
  for (const std::string& record : records) {
    spheres += record.compare(0, 6, "sphere") == 0;
    others += record.compare(0, 4, "cone") == 0 || record.compare(0, 7, "polygon") == 0;
  }
  std::string file = "\n/*\n*/";
  for (const std::string& record : records) file += "\n" + record;
  return file + "\n\n// TOTAL # SPHERES  = " + std::to_string(spheres) +
         "\n// TOTAL # CONES OR POLYGONS = " + std::to_string(others);
}

std::string plate(const char* a, const char* b, const char* c, const char* d) {
  return std::string("polygon {\npoints 4\nvertex ") + a + "\nvertex " + b + "\nvertex " + c + "\nvertex " +
         d + "\n}";
}

struct written {
  export_result result;
  std::string bytes;
};

written write(export_function format, const std::string& file, const export_options& options) {
  written w;
  output_buffer out(nullptr, &w.bytes);
  w.result = format(vo_source(file), out, options);
  out.flush();
  return w;
}

// The meshes of each format, in the tool's axes; an STL is one mesh.
std::vector<read_mesh> read_back(const char* format, const std::string& bytes) {
  std::string problem;
  std::vector<read_mesh> meshes;
  if (format == std::string("glb")) meshes = read_glb(bytes, problem);
  if (format == std::string("ply")) meshes = {read_ply(bytes, problem)};
  if (format == std::string("obj")) meshes = read_obj(bytes, problem);
  if (format == std::string("stl")) meshes = {read_stl(bytes, problem)};
  EXPECT_EQ(problem, "") << format;
  return meshes;
}

struct format_case {
  const char* name;
  export_function write;
};
const format_case INDEXED[] = {{"glb", export_glb}, {"ply", export_ply}, {"obj", export_obj}};

TEST(MeshFormatsTest, EachSolidIsClosedFacesOutwardAndHoldsAboutItsVolume) {
  struct solid_case {
    const char* what;
    std::string record;
    double volume;
  };
  const solid_case cases[] = {
      {"sphere", "sphere { center 1 2 3 radius 2 }", 4.0 / 3.0 * PI * 8.0},
      {"frustum", "cone { base 0 0 0 base_radius 1 apex 0 0 3 apex_radius 0.5 }", PI * (1.0 + 0.5 + 0.25)},
      {"cone to a tip", "cone { base 0 1 0 base_radius 1 apex 3 1 0 apex_radius 0 }", PI},
      {"cone from a tip, slanted", "cone { base 1 1 1 base_radius 0 apex 2 3 1 apex_radius 1 }",
       PI * std::sqrt(5.0) / 3.0},
      {"cylinder along x", "cone { base -1 0 0 base_radius 0.5 apex 1 0 0 apex_radius 0.5 }", PI * 0.5},
  };
  export_options options;
  options.resolution = 48;
  for (const format_case& format : INDEXED) {
    for (const solid_case& c : cases) {
      const written w = write(format.write, scene_file({c.record}), options);
      const std::vector<read_mesh> meshes = read_back(format.name, w.bytes);
      ASSERT_EQ(meshes.size(), 1u) << format.name << " " << c.what;
      const std::vector<solid_shape> solids = solids_of(meshes[0]);
      ASSERT_EQ(solids.size(), 1u) << format.name << " " << c.what;
      EXPECT_TRUE(is_closed(solids[0])) << format.name << " " << c.what;
      EXPECT_TRUE(normals_face_out(solids[0])) << format.name << " " << c.what;
      const double volume = signed_volume(solids[0]);
      EXPECT_GT(volume, 0.98 * c.volume) << format.name << " " << c.what;
      EXPECT_LT(volume, c.volume) << format.name << " " << c.what;  // a tessellation lies inside its solid
      EXPECT_NE(w.result.summary.find(std::to_string(meshes[0].triangles.size()) + " faces"),
                std::string::npos)
          << w.result.summary;
    }
  }
}

// The STL holds the PLY's triangles, both in the tool's axes, each with a unit
// facet normal on the side its corners wind to. The file is in kind order, so
// the STL's file order and the PLY's kind by kind agree triangle for triangle.
TEST(MeshFormatsTest, TheStlHoldsThePlysTrianglesWithTheirFacetNormals) {
  const std::string file = scene_file({"sphere { center 1 2 3 radius 2 }",
                                       "cone { base 0 0 0 base_radius 1 apex 0 0 3 apex_radius 0 }",
                                       plate("0 0 0", "1 0 0", "1 1 0.01", "0 1 0")});
  export_options options;
  options.resolution = 8;
  const read_mesh ply = read_back("ply", write(export_ply, file, options).bytes)[0];
  const read_mesh stl = read_back("stl", write(export_stl, file, options).bytes)[0];
  ASSERT_EQ(stl.triangles.size(), ply.triangles.size());
  for (size_t t = 0; t < ply.triangles.size(); ++t) {
    const point3 &a = stl.positions[3 * t], &b = stl.positions[3 * t + 1], &c = stl.positions[3 * t + 2];
    EXPECT_EQ(a, ply.positions[ply.triangles[t][0]]) << t;
    EXPECT_EQ(b, ply.positions[ply.triangles[t][1]]) << t;
    EXPECT_EQ(c, ply.positions[ply.triangles[t][2]]) << t;
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double face[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const point3& n = stl.facet_normals[t];
    EXPECT_GT(face[0] * n[0] + face[1] * n[1] + face[2] * n[2], 0) << t;
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6) << t;
  }
}

// The polar axis is z in STL and PLY, y (up) in glTF and OBJ, with the tool's y
// becoming -z there: a rotation, so a right-handed solid stays unmirrored. Read
// in each file's own axes, a sphere at z = 5 and y = 2 is at y = 5 and z = -2.
TEST(MeshFormatsTest, EachFormatHasItsAxesAndScale) {
  const std::string file = scene_file({"sphere { center 0 2 5 radius 1 }"});
  export_options options;
  options.resolution = 8;
  options.scale = 10;
  std::string problem;
  for (const format_case& format : INDEXED) {
    const read_mesh mesh = read_back(format.name, write(format.write, file, options).bytes)[0];
    float top = -HUGE_VALF;  // read_back gives the tool's axes whatever the file's
    for (const point3& p : mesh.positions) top = std::max(top, p[2]);
    EXPECT_EQ(top, 60.0f) << format.name;
  }
  // The files' own axes, read directly: glTF's POSITION max is (x, 5 + 1, -(2 - 1)) * 10.
  const std::string glb = write(export_glb, file, options).bytes;
  EXPECT_NE(glb.find("\"max\":[                      10,                      60,                     -10]"),
            std::string::npos)
      << glb.substr(20, 1200);
  const std::string stl = write(export_stl, file, options).bytes;
  float first_corner[3];  // the north pole, first in every sphere
  std::memcpy(first_corner, stl.data() + 84 + 12, 12);
  EXPECT_EQ(first_corner[2], 60.0f);
  EXPECT_EQ(first_corner[1], 20.0f);
}

TEST(MeshFormatsTest, ExactDuplicateRecordsBecomeOneSolidUnlessKept) {
  const std::string file = scene_file({
      "sphere { center 1 2 3 radius 0.5 }",
      "cone { base 1 2 3 base_radius 0.1 apex 4 5 6 apex_radius 0.1 }",
      "sphere { center 1 2 3 radius 0.5 }",      // the same sphere again
      "sphere { center 1 2 3.001 radius 0.5 }",  // a thousandth apart: another
      "cone { base 1 2 3 base_radius 0.1 apex 4 5 6 apex_radius 0.1 }",
      "cone { base 4 5 6 base_radius 0.1 apex 1 2 3 apex_radius 0.1 }",  // reversed: the same solid
      "cone { base 4 5 6 base_radius 0.1 apex 1 2 3 apex_radius 0.2 }",
      plate("0 0 0", "1 0 0", "1 1 0", "0 1 0"),
      plate("0 0 0", "1 0 0", "1 1 0", "0 1 0"),
      plate("0 0 0", "0 0 0", "1 0 0", "1 1 0"),  // a triangle, twice over
      plate("0 0 0", "1 0 0", "1 1 0", "1 1 0"),
  });
  export_options options;
  options.resolution = 6;
  for (const format_case& format : INDEXED) {
    const written merged = write(format.write, file, options);
    EXPECT_NE(merged.result.summary.find("(2 spheres, 2 cones, 2 polygons; 5 duplicates merged)"),
              std::string::npos)
        << merged.result.summary;
    // No two solids alike in the file.
    std::set<std::vector<point3>> seen;
    size_t solids = 0;
    for (const read_mesh& mesh : read_back(format.name, merged.bytes)) {
      for (solid_shape& solid : solids_of(mesh)) {
        std::sort(solid.positions.begin(), solid.positions.end());
        EXPECT_TRUE(seen.insert(solid.positions).second) << format.name << ": a solid twice";
        ++solids;
      }
    }
    EXPECT_EQ(solids, 6u) << format.name;
    options.keep_duplicates = true;
    const written kept = write(format.write, file, options);
    options.keep_duplicates = false;
    EXPECT_NE(kept.result.summary.find("(3 spheres, 4 cones, 4 polygons)"), std::string::npos)
        << kept.result.summary;
    // Without memory for the table every record is written, as if kept.
    options.merge_bytes = 0;
    const written unmerged = write(format.write, file, options);
    options.merge_bytes = export_options().merge_bytes;
    EXPECT_EQ(unmerged.bytes, kept.bytes) << format.name;
    EXPECT_NE(
        unmerged.result.summary.find(
            "(3 spheres, 4 cones, 4 polygons; 0 duplicates merged, 11 records past the merge memory kept "
            "unmerged)"),
        std::string::npos)
        << unmerged.result.summary;
  }
}

TEST(MeshFormatsTest, AFileLargerThanTheRoomLeftIsRefusedBeforeItIsWritten) {
  const std::string file =
      scene_file({"sphere { center 0 0 0 radius 1 }", plate("0 0 0", "1 0 0", "1 1 0", "0 1 0")});
  for (const auto format : {export_glb, export_ply, export_stl}) {
    export_options options;
    const size_t size = write(format, file, options).bytes.size();
    options.room = size;
    EXPECT_EQ(write(format, file, options).bytes.size(), size);
    options.room = size - 1;
    std::string bytes;
    output_buffer out(nullptr, &bytes);
    try {
      format(vo_source(file), out, options);
      ADD_FAILURE() << "written into too little room";
    } catch (const mesh_error& error) {
      EXPECT_EQ(error.what(), "it needs " + std::to_string(size) + " bytes, and its file system has " +
                                  std::to_string(size - 1) + " free");
    }
    out.flush();
    EXPECT_EQ(bytes, "");
  }
}

TEST(MeshFormatsTest, SolidsWithoutVolumeAreLeftOutAndAFileOfNoneIsStillWhole) {
  const std::string file = scene_file({"sphere { center 0 0 0 radius 0 }",
                                       "cone { base 1 1 1 base_radius 0.5 apex 1 1 1 apex_radius 0.5 }",
                                       plate("0 0 10", "0 0 10", "0 0 10", "1 0 9")});
  export_options options;
  for (const format_case& format : INDEXED) {
    const written w = write(format.write, file, options);
    EXPECT_EQ(w.result.left_out, 3) << format.name;
    EXPECT_NE(w.result.summary.find("0 vertices, 0 faces"), std::string::npos) << w.result.summary;
    const std::vector<read_mesh> meshes = read_back(format.name, w.bytes);
    for (const read_mesh& mesh : meshes) EXPECT_TRUE(mesh.triangles.empty()) << format.name;
  }
  EXPECT_EQ(read_back("stl", write(export_stl, file, options).bytes)[0].triangles.size(), 0u);
}

// OBJ lists positions and normals apart: each solid writes its distinct
// positions once, so its own "v" numbers close it (a cone's caps use its side's
// rim), and its distinct normals once, each corner taking the one it needs.
TEST(MeshFormatsTest, TheObjWritesEachPositionOfASolidOnceAndItsNumbersCloseIt) {
  struct shape_case {
    const char* what;
    std::string record;
    int positions_per_segment, positions_more, normals_per_segment, normals_more;
  };
  const shape_case cases[] = {
      {"frustum", "cone { base 0 0 0 base_radius 1 apex 0 0 3 apex_radius 0.5 }", 2, 2, 1, 2},
      {"cone to a tip", "cone { base 0 1 0 base_radius 1 apex 3 1 0 apex_radius 0 }", 1, 2, 1, 2},
      {"cone from a tip", "cone { base 1 1 1 base_radius 0 apex 2 3 1 apex_radius 1 }", 1, 2, 1, 2},
      {"plate", plate("0 0 0", "1 0 0", "1 1 0.01", "0 1 0"), 0, 4, 0, 1},
      {"triangle", plate("0 0 0", "1 0 0", "1 1 0", "1 1 0"), 0, 3, 0, 1},
      {"sphere", "sphere { center 1 2 3 radius 2 }", 0, 0, 0, 0},
  };
  for (const int segments : {3, 8, 48}) {
    export_options options;
    options.resolution = segments;
    for (const shape_case& c : cases) {
      const std::string where = std::string(c.what) + " at " + std::to_string(segments);
      const std::string text = write(export_obj, scene_file({c.record}), options).bytes;
      std::istringstream lines(text);
      long v_lines = 0, vn_lines = 0;
      for (std::string line; std::getline(lines, line);) {
        v_lines += line.rfind("v ", 0) == 0;
        vn_lines += line.rfind("vn ", 0) == 0;
      }
      // A sphere: its poles and a ring of segments at each of the bands - 1 latitudes.
      const long sphere_vertices = 2 + segments * (std::max(2, segments / 2) - 1);
      const bool sphere = c.positions_more == 0;
      EXPECT_EQ(v_lines, sphere ? sphere_vertices : c.positions_per_segment * segments + c.positions_more)
          << where;
      EXPECT_EQ(vn_lines, sphere ? sphere_vertices : c.normals_per_segment * segments + c.normals_more)
          << where;
      std::string problem;
      const std::vector<solid_shape> solids = obj_solids(text, problem);
      EXPECT_EQ(problem, "") << where;
      ASSERT_EQ(solids.size(), 1u) << where;
      EXPECT_EQ(long(solids[0].positions.size()), v_lines) << where << ": a v line no face uses";
      const std::set<point3> distinct(solids[0].positions.begin(), solids[0].positions.end());
      EXPECT_EQ(distinct.size(), solids[0].positions.size()) << where << ": a position twice";
      EXPECT_TRUE(normals_face_out(solids[0])) << where;
      if (solids[0].triangles.size() > 2) {
        EXPECT_TRUE(is_closed(solids[0])) << where;
        EXPECT_GT(signed_volume(solids[0]), 0) << where;
      }
    }
  }
}

TEST(MeshFormatsTest, TheObjNamesItsMaterialsAndTheMtlHoldsThem) {
  export_options options;
  options.material_library = "shape.mtl";
  const written w = write(export_obj,
                          scene_file({"sphere { center 0 0 0 radius 1 }",
                                      "cone { base 0 0 0 base_radius 1 apex 0 0 1 apex_radius 1 }"}),
                          options);
  EXPECT_NE(w.bytes.find("\nmtllib shape.mtl\n"), std::string::npos);
  for (const char* kind : {"\no spheres\nusemtl spheres\n", "\no cones\nusemtl cones\n"}) {
    const size_t first = w.bytes.find(kind);
    EXPECT_NE(first, std::string::npos) << kind;
    EXPECT_EQ(w.bytes.find(kind, first + 1), std::string::npos) << kind << " twice";
  }
  EXPECT_EQ(w.bytes.find("usemtl polygons"), std::string::npos);
  std::string mtl;
  {
    output_buffer out(nullptr, &mtl);
    write_mtl(out);
  }
  for (const char* material :
       {"newmtl spheres\n", "newmtl cones\n", "newmtl polygons\n", "Kd 0.86 0.32 0.22\n"})
    EXPECT_NE(mtl.find(material), std::string::npos) << material;
}

}  // namespace
