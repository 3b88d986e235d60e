// The mesh formats, read back from their bytes: every solid closed and facing
// outward with about its volume, normals of unit length on the outer side, the
// file's axes and scale, and exact duplicates merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/formats/mesh_outputs.h"
#include "export/mesh/mesh_writer.h"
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

// Whether the mesh's own indices close it: each directed edge used once, and
// its reverse once, with no vertices taken as one.
bool closed_by_index(const read_mesh& mesh) {
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (const auto& t : mesh.triangles) {
    for (size_t c = 0; c < 3; ++c) ++edges[{t[c], t[(c + 1) % 3]}];
  }
  for (const auto& [edge, uses] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (uses != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return !edges.empty();
}

std::string golden_file(const std::string& name) {
  std::ifstream in(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
      // The PLY is closed by its indices, as mesh tools check a solid; the glTF
      // by position only, its cones' caps having flat vertices of their own.
      std::set<uint32_t> used;
      for (const auto& t : meshes[0].triangles) used.insert(t.begin(), t.end());
      EXPECT_EQ(used.size(), meshes[0].positions.size()) << c.what << ": a vertex no face uses";
      const bool by_index = closed_by_index(meshes[0]);
      if (format.name == std::string("ply")) {
        EXPECT_TRUE(by_index) << c.what;
        EXPECT_EQ(w.result.summary.rfind(std::to_string(meshes[0].positions.size()) + " vertices, ", 0), 0u)
            << w.result.summary;
      }
      if (format.name == std::string("glb")) {
        EXPECT_EQ(by_index, c.what == std::string("sphere")) << c.what;
      }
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

// The PLY's room is that of its distinct positions, from the first look at the
// counted solids (every 4096) on: a cone's caps take no vertices of their own.
TEST(MeshFormatsTest, APlyOfManyConesFitsExactlyTheRoomItNeeds) {
  std::vector<std::string> cones;
  for (int i = 0; i < 5000; ++i)
    cones.push_back("cone { base " + std::to_string(i) + " 0 0 base_radius 0.5 apex " + std::to_string(i) +
                    " 0 1 apex_radius 0.25 }");
  const std::string file = scene_file(cones);
  export_options options;
  const size_t size = write(export_ply, file, options).bytes.size();
  options.room = size;
  EXPECT_EQ(write(export_ply, file, options).bytes.size(), size);
  options.room = size - 1;
  EXPECT_THROW(write(export_ply, file, options), mesh_error);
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
  const written w = write(
      export_obj,
      scene_file(
          {"sphere { center 0 0 0 radius 1 }", "cone { base 0 0 0 base_radius 1 apex 0 0 1 apex_radius 1 }",
           "sphere { center 5 0 0 radius 1 }", "cone { base 5 0 0 base_radius 1 apex 5 0 1 apex_radius 1 }"}),
      options);
  EXPECT_NE(w.bytes.find("\nmtllib shape.mtl\n"), std::string::npos);
  for (const char* kind : {"\no spheres\nusemtl spheres\n", "\no cones\nusemtl cones\n"}) {
    const size_t first = w.bytes.find(kind);
    EXPECT_NE(first, std::string::npos) << kind;
    EXPECT_EQ(w.bytes.find(kind, first + 1), std::string::npos) << kind << " twice";
  }
  EXPECT_EQ(w.bytes.find("usemtl polygons"), std::string::npos);
  // A name that would end the line, or be read as two, is never written.
  for (const char* name : {"my shape.mtl", "my\nv 1 2 3\nshape.mtl", " shape.mtl", "a#b.mtl", "tab\t.mtl"}) {
    options.material_library = name;
    EXPECT_NE(material_name_problem(name), "") << name;
    EXPECT_THROW(write(export_obj, scene_file({"sphere { center 0 0 0 radius 1 }"}), options), mesh_error)
        << name;
  }
  EXPECT_EQ(material_name_problem("Café-1_(2).mtl"), "");
  std::string mtl;
  {
    output_buffer out(nullptr, &mtl);
    write_mtl(out);
  }
  for (const char* material :
       {"newmtl spheres\n", "newmtl cones\n", "newmtl polygons\n", "Kd 0.86 0.32 0.22\n"})
    EXPECT_NE(mtl.find(material), std::string::npos) << material;
}

// Every float of a mesh is +0 where it is zero, whatever the file's "-0.000" or
// a turn into glTF's axes make of it, so that a tool that pairs edges by their
// corners' bits (admesh) pairs them as it would by value; and none is subnormal.
TEST(MeshFormatsTest, EveryZeroIsPositiveAndNoFloatIsSubnormal) {
  const format_case formats[] = {{"stl", export_stl},
                                 {"ply", export_ply},
                                 {"glb", export_glb},
                                 {"glb instanced", export_glb},
                                 {"obj", export_obj}};
  // Cylinders along every axis either way, turned into place by the instanced .glb.
  std::vector<std::string> cylinders;
  for (const char* apex : {"2 0 0", "-2 0 0", "0 2 0", "0 -2 0", "0 0 2", "0 0 -2", "-0 -0 3", "1 -1 0"})
    cylinders.push_back(std::string("cone { base -0 0 -0 base_radius 0.5 apex ") + apex +
                        " apex_radius 0.5 }");
  const std::string inline_file = scene_file(cylinders);
  for (const char* golden : {"grids_plates_2x2.vo", "spheres_smooth_4x4.vo", "grids_bars_2x2.vo", ""}) {
    for (const format_case& format : formats) {
      export_options options;
      options.resolution = 8;
      options.instances = format.name == std::string("glb instanced");
      const std::string bytes =
          write(format.write, *golden ? golden_file(golden) : inline_file, options).bytes;
      const std::string where = std::string(*golden ? golden : "cylinders") + " as " + format.name;
      std::vector<float> floats;  // in the file's own axes
      const auto take = [&](size_t at, size_t count) {
        for (size_t i = 0; i < count; ++i) {
          float f;
          std::memcpy(&f, bytes.data() + at + 4 * i, 4);
          floats.push_back(f);
        }
      };
      const std::string kind = format.name;
      if (kind == "stl") {
        for (size_t at = 84; at + 50 <= bytes.size(); at += 50) take(at, 12);
      } else if (kind == "ply") {
        const size_t vertices = std::stoul(bytes.substr(bytes.find("element vertex ") + 15));
        for (size_t v = 0, at = bytes.find("end_header\n") + 11; v < vertices; ++v, at += 27) take(at, 6);
      } else if (kind == "obj") {
        std::istringstream words(bytes);
        for (std::string word; words >> word;) EXPECT_NE(word, "-0") << where;
      } else {
        // The BIN chunk: floats, and indices far below the bits of -0.
        uint32_t json_length;
        std::memcpy(&json_length, bytes.data() + 12, 4);
        take(20 + json_length + 8, (bytes.size() - 20 - json_length - 8) / 4);
        const std::string json = bytes.substr(20, json_length);
        EXPECT_EQ(json.find(" -0,"), std::string::npos) << where;
        EXPECT_EQ(json.find(" -0]"), std::string::npos) << where;
      }
      EXPECT_TRUE(kind == "obj" || floats.size() >= 24) << where;
      size_t zeros = 0;
      for (const float f : floats) {
        zeros += f == 0;
        ASSERT_FALSE(f == 0 && std::signbit(f)) << where;
      }
      EXPECT_TRUE(kind == "obj" || zeros > 0) << where;
      if (kind == "stl" || kind == "ply") {
        for (const float f : floats) ASSERT_TRUE(f == 0 || std::fabs(f) >= FLT_MIN) << where << ": " << f;
      }
    }
  }
}

// admesh's count of disconnected facets: edges of facets matched by the bits of
// their corners, against the same matched by value.
TEST(MeshFormatsTest, StlFacetsPairByTheBitsOfTheirCornersAsByValue) {
  const std::string bytes = write(export_stl, golden_file("grids_plates_2x2.vo"), export_options()).bytes;
  std::string problem;
  const read_mesh stl = read_stl(bytes, problem);
  ASSERT_EQ(problem, "");
  const auto bits = [](const point3& p) {
    std::array<uint32_t, 3> b;
    std::memcpy(b.data(), p.data(), sizeof b);
    return b;
  };
  const auto value = [](const point3& p) {
    return std::array<float, 3>{p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f};
  };
  const auto unpaired = [&](auto key) {
    std::map<std::pair<decltype(key(point3{})), decltype(key(point3{}))>, int> edges;
    for (size_t t = 0; t < stl.triangles.size(); ++t) {
      for (size_t c = 0; c < 3; ++c)
        ++edges[{key(stl.positions[3 * t + c]), key(stl.positions[3 * t + (c + 1) % 3])}];
    }
    size_t lone = 0;
    for (const auto& [edge, uses] : edges) lone += edges.count({edge.second, edge.first}) == 0;
    return lone;
  };
  EXPECT_EQ(stl.triangles.size(), 4u);
  EXPECT_EQ(unpaired(bits), unpaired(value));
}

// A solid whose vertices fall together in 32-bit floats (a radius far below its
// distance from the origin, or below the floats' range) is left out of every
// mesh format, and counted; the solids beside it are written.
TEST(MeshFormatsTest, SolidsTooSmallForFloatsAreLeftOutAndCounted) {
  struct small_case {
    const char* what;
    std::string record;
    bool fits;
  };
  const small_case cases[] = {
      {"a radius below the floats", "sphere { center 0 0 0 radius 1e-320 }", false},
      {"a radius of a thousandth at 10000", "sphere { center 10000 0 0 radius 0.001 }", false},
      {"a radius of a thousandth at 100", "sphere { center 100 0 0 radius 0.001 }", true},
      {"a radius of 1e-30 at the origin", "sphere { center 0 0 0 radius 1e-30 }", true},
      {"a cone of no height in floats", "cone { base 1 0 0 base_radius 1 apex 1 0 1e-9 apex_radius 1 }",
       false},
      {"a cone's end far too narrow: a tip", "cone { base 0 0 0 base_radius 1 apex 0 0 1 apex_radius 1e-12 }",
       true},
      {"a cone of two ends far too narrow",
       "cone { base 0 0 0 base_radius 1e-12 apex 0 0 1 apex_radius 1e-12 }", false},
      {"a plate below the floats", plate("0 0 0", "1e-40 0 0", "1e-40 1e-40 0", "0 1e-40 0"), false},
      {"a plate of a thousandth", plate("0 0 0", "0.001 0 0", "0.001 0.001 0", "0 0.001 0"), true},
  };
  const format_case formats[] = {{"stl", export_stl},
                                 {"ply", export_ply},
                                 {"glb", export_glb},
                                 {"glb instanced", export_glb},
                                 {"obj", export_obj}};
  for (const small_case& c : cases) {
    for (const format_case& format : formats) {
      export_options options;
      options.resolution = 24;
      options.instances = format.name == std::string("glb instanced");
      const std::string where = std::string(c.what) + " as " + format.name;
      const written w =
          write(format.write, scene_file({"sphere { center 0 0 0 radius 1 }", c.record}), options);
      EXPECT_EQ(w.result.left_out, 0) << where;
      const size_t phrase = w.result.summary.find("; 1 solid too small for 32-bit floats left out)");
      EXPECT_EQ(phrase != std::string::npos, !c.fits) << where << ": " << w.result.summary;
      std::string problem;
      size_t triangles = 0;
      const std::string kind = format.name;
      if (kind == "obj") {
        for (const solid_shape& solid : obj_solids(w.bytes, problem)) triangles += solid.triangles.size();
      } else {
        for (const read_mesh& mesh : read_back(kind == "glb instanced" ? "glb" : kind.c_str(), w.bytes))
          triangles += mesh.triangles.size();
      }
      EXPECT_EQ(problem, "") << where;
      const size_t sphere_triangles = 2 * 24 * 11;
      if (c.fits) {
        EXPECT_GT(triangles, sphere_triangles) << where;
      } else {
        EXPECT_EQ(triangles, sphere_triangles) << where;
      }
    }
  }
}

// At the ends of the scales the command line takes, a solid of a thousandth at
// the finest resolution keeps facet normals of unit length, vertices apart and
// floats of the normal range.
TEST(MeshFormatsTest, TheEndsOfTheScaleRangeKeepSmallSolidsWhole) {
  const std::string file =
      scene_file({"sphere { center 1000 0 0 radius 1 }", "sphere { center 0.001 0 0 radius 0.001 }",
                  "cone { base 0 0 0 base_radius 0.001 apex 0 0 0.001 apex_radius 0 }"});
  for (const double scale : {LEAST_SCALE, MOST_SCALE}) {
    export_options options;
    options.resolution = 256;
    options.scale = scale;
    const written w = write(export_stl, file, options);
    EXPECT_EQ(w.result.summary.find("too small"), std::string::npos) << scale << " " << w.result.summary;
    const read_mesh stl = read_back("stl", w.bytes)[0];
    ASSERT_GT(stl.triangles.size(), 0u);
    for (size_t t = 0; t < stl.triangles.size(); ++t) {
      const point3& n = stl.facet_normals[t];
      ASSERT_NEAR(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 1.0, 1e-6)
          << scale << " facet " << t;
      for (size_t c = 0; c < 3; ++c) {
        for (const float f : stl.positions[3 * t + c]) ASSERT_TRUE(f == 0 || std::fabs(f) >= FLT_MIN) << f;
      }
    }
    const std::vector<solid_shape> solids =
        solids_of(read_back("ply", write(export_ply, file, options).bytes)[0]);
    ASSERT_EQ(solids.size(), 3u) << scale;
    for (const solid_shape& solid : solids) {
      EXPECT_TRUE(is_closed(solid)) << scale;
      EXPECT_GT(signed_volume(solid), 0) << scale;
    }
  }
}

// The instanced .glb's summary counts the meshes it holds, each unit solid once,
// whatever the number of its instances.
TEST(MeshFormatsTest, TheInstancedGlbSummaryCountsWhatTheFileHolds) {
  const std::vector<std::string> one_each = {
      "sphere { center 0 0 0 radius 1 }", "cone { base 0 0 0 base_radius 0.5 apex 0 0 3 apex_radius 0.5 }",
      "cone { base 0 0 0 base_radius 0.5 apex 3 0 0 apex_radius 0.25 }",
      plate("0 0 5", "1 0 5", "1 1 5", "0 1 5")};
  export_options options;
  options.resolution = 8;
  options.instances = true;
  const written w = write(export_glb, scene_file(one_each), options);
  size_t vertices = 0, triangles = 0;
  for (const read_mesh& mesh : read_back("glb", w.bytes)) {
    vertices += mesh.positions.size();
    triangles += mesh.triangles.size();
  }
  EXPECT_EQ(w.result.summary.rfind(std::to_string(vertices) + " vertices, " + std::to_string(triangles) +
                                       " faces, 2 instances (1 sphere, 2 cones, 1 polygon;",
                                   0),
            0u)
      << w.result.summary;
  // More instances: more solids, the same meshes.
  std::vector<std::string> more = one_each;
  more.push_back("sphere { center 5 0 0 radius 1 }");
  more.push_back("cone { base 5 0 0 base_radius 0.5 apex 5 0 3 apex_radius 0.5 }");
  const written w2 = write(export_glb, scene_file(more), options);
  EXPECT_EQ(w2.result.summary.rfind(std::to_string(vertices) + " vertices, " + std::to_string(triangles) +
                                        " faces, 4 instances (2 spheres, 3 cones, 1 polygon;",
                                    0),
            0u)
      << w2.result.summary;
}

// A binary STL counts its facets in 32 bits: an output past that is refused by
// the counting pass, before anything is written.
TEST(MeshFormatsTest, AnStlOfMoreFacetsThanItCanCountIsRefusedBeforeItIsWritten) {
  // 66,052 spheres of 65,024 facets each pass 2^32.
  std::vector<std::string> records(70000, "sphere { center 0 0 0 radius 1 }");
  export_options options;
  options.resolution = 256;
  options.keep_duplicates = true;
  std::string bytes;
  output_buffer out(nullptr, &bytes);
  try {
    export_stl(vo_source(scene_file(records)), out, options);
    ADD_FAILURE() << "written";
  } catch (const mesh_error& error) {
    EXPECT_STREQ(error.what(), "more facets than a binary STL can count");
  }
  out.flush();
  EXPECT_EQ(bytes, "");
}

}  // namespace
