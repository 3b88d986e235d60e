// The tessellation's word on which vertices of a shape share a position or a
// normal, held against the floats it places: equal numbers hold the same bits,
// and different positions of a solid of some size stand apart.
#include "export/mesh/tessellation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using triple = std::tuple<float, float, float>;

// Builds sphere, frustum, pointed-cone and plate meshes and compares the sharing tables of each
// with the floats stored per vertex. The test supplies the expected counts, and check passes
// positions and normals separately through by_number, which requires one bit pattern per number.
// Only for positions does check also require different numbers to hold different values, so two
// normal numbers may carry equal floats.
triple at(const std::vector<float>& floats, size_t vertex) {
  return {floats[3 * vertex], floats[3 * vertex + 1], floats[3 * vertex + 2]};
}

// Checks that the vertices of one number hold one value bit for bit, and returns
// the values by number.
std::vector<triple> by_number(const std::vector<float>& floats, const std::vector<uint32_t>& number_of,
                              uint32_t count, const std::string& what) {
  // An empty entry means the number has not been met yet.
  std::vector<std::vector<float>> first(count);
  std::vector<triple> values(count);
  EXPECT_EQ(number_of.size(), floats.size() / 3) << what;
  for (size_t v = 0; v < number_of.size(); ++v) {
    const uint32_t number = number_of[v];
    EXPECT_LT(number, count) << what;
    // EXPECT_LT reports without returning, so a number out of range has to be skipped before it is
    // used as an index.
    if (number >= count) continue;
    const std::vector<float> bits(floats.begin() + long(3 * v), floats.begin() + long(3 * v + 3));
    if (first[number].empty()) {
      // First appearances must run 0, 1, 2 and so on: 0, 1, 0, 2 passes, while 0, 2 fails because
      // number 1 is still empty.
      EXPECT_EQ(number == 0 || !first[number - 1].empty(), true) << what << ": numbered out of order";
      first[number] = bits;
      values[number] = at(floats, v);
    } else {
      // Comparing bytes tells -0 from 0, which == on floats would take as equal.
      EXPECT_EQ(std::memcmp(first[number].data(), bits.data(), 3 * sizeof(float)), 0)
          << what << ": vertex " << v << " differs from its number's first";
    }
  }
  for (uint32_t n = 0; n < count; ++n)
    EXPECT_FALSE(first[n].empty()) << what << ": number " << n << " unused";
  return values;
}

void check(const solid_mesh& mesh, const std::string& what, uint32_t positions, uint32_t normals) {
  ASSERT_NE(mesh.sharing, nullptr) << what;
  const vertex_sharing& sharing = *mesh.sharing;
  EXPECT_EQ(sharing.positions, positions) << what;
  if (what.rfind("sphere", 0) != 0 && what.rfind("plate", 0) != 0 && what.rfind("triangle", 0) != 0) {
    EXPECT_EQ(cone_positions(mesh.vertex_count(), mesh.triangle_count()), positions) << what;
  }
  EXPECT_EQ(sharing.normals, normals) << what;
  const std::vector<triple> placed = by_number(mesh.positions, sharing.position_of, sharing.positions, what);
  by_number(mesh.normals, sharing.normal_of, sharing.normals, what);
  EXPECT_EQ(std::set<triple>(placed.begin(), placed.end()).size(), placed.size())
      << what << ": two numbers at one position";
}

TEST(TessellationTest, VerticesOfOneNumberHoldOneValueAndPositionsOfTwoStandApart) {
  for (const int segments : {3, 4, 7, 8, 24, 256}) {
    const unit_solids unit = make_unit_solids(segments);
    const uint32_t n = uint32_t(segments), sphere = uint32_t(unit.sphere.size() / 3);
    // One mesh serves every call, so the counts hold only if each placing replaces what the mesh
    // held before.
    solid_mesh mesh;
    const std::string at = " at " + std::to_string(segments);
    place_sphere(unit, sphere_record{{1, 2, 3}, 2}, 1.5, mesh);
    check(mesh, "sphere" + at, sphere, sphere);
    place_cone(unit, cone_record{{0.5, 1, 2}, 1, {3, 1.5, -2}, 0.25}, 1, mesh);
    // With 8 segments this expects 18 positions and 10 normals; the cones with a zero radius
    // expect 10 of each.
    check(mesh, "frustum" + at, 2 * n + 2, n + 2);
    place_cone(unit, cone_record{{0.5, 1, 2}, 1, {3, 1.5, -2}, 0}, 1, mesh);
    check(mesh, "tip at the apex" + at, n + 2, n + 2);
    place_cone(unit, cone_record{{0, 0, 0}, 0, {0, 0, 4}, 3}, 2, mesh);
    check(mesh, "tip at the base" + at, n + 2, n + 2);
  }
  // The third corner is lifted by 0.01, so the four are not quite in one plane, yet a single
  // normal is expected.
  const vec3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.01}, {0, 1, 0}};
  solid_mesh plate;
  place_plate(corners, 4, 1, plate);
  check(plate, "plate", 4, 1);
  place_plate(corners, 3, 1, plate);
  check(plate, "triangle", 3, 1);
}

// A plate's one normal is that of the plane that fits its corners best
// (Newell's), of unit length, on the side its corners wind counter-clockwise
// about; a plate whose corners make no area faces +z.
TEST(TessellationTest, APlatesNormalIsItsBestPlanesOnTheSideItsCornersWindAbout) {
  struct plate_case {
    const char* what;
    std::vector<vec3> corners;
    vec3 normal;
  };
  const double half = std::sqrt(0.5);
  // Off its plane by the file's thousandths: its diagonals' cross product, (-0.01, -0.01, 2), made unit.
  const double off = 1 / std::sqrt(0.0002 + 4);
  const plate_case cases[] = {
      {"a square facing +z", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}},
      {"the square wound the other way", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
      {"a tilted square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}, {0, -half, half}},
      {"a triangle facing +x", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}},
      {"a triangle facing +y, away from the origin", {{5, 7, 1}, {5, 7, 3}, {6, 7, 1}}, {0, 1, 0}},
      {"a square a little off its plane",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.01}, {0, 1, 0}},
       {-0.01 * off, -0.01 * off, 2 * off}},
      {"corners on one line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 1}},
  };
  for (const plate_case& c : cases) {
    for (const double scale : {1.0, 25.4}) {
      solid_mesh mesh;
      place_plate(c.corners.data(), c.corners.size(), scale, mesh);
      ASSERT_EQ(mesh.vertex_count(), c.corners.size()) << c.what;
      ASSERT_EQ(mesh.triangle_count(), c.corners.size() - 2) << c.what;
      for (size_t v = 0; v < mesh.vertex_count(); ++v) {
        const float* n = &mesh.normals[3 * v];
        EXPECT_NEAR(n[0], c.normal.x, 1e-7) << c.what;
        EXPECT_NEAR(n[1], c.normal.y, 1e-7) << c.what;
        EXPECT_NEAR(n[2], c.normal.z, 1e-7) << c.what;
        EXPECT_EQ(mesh.positions[3 * v], float(c.corners[v].x * scale)) << c.what;
        EXPECT_EQ(mesh.positions[3 * v + 1], float(c.corners[v].y * scale)) << c.what;
        EXPECT_EQ(mesh.positions[3 * v + 2], float(c.corners[v].z * scale)) << c.what;
      }
    }
  }
}

// Whatever the signs of zero in a record and whatever a turn makes of them, no
// float of a placed solid is -0 or below the normal floats.
TEST(TessellationTest, NoPlacedFloatIsNegativeZeroOrSubnormal) {
  const unit_solids unit = make_unit_solids(16);
  const double z = -0.0;
  solid_mesh mesh;
  const auto check_floats = [](const solid_mesh& m, const char* what) {
    for (const std::vector<float>* floats : {&m.positions, &m.normals}) {
      for (const float f : *floats) {
        ASSERT_FALSE(f == 0 && std::signbit(f)) << what;
        ASSERT_TRUE(f == 0 || std::fabs(f) >= FLT_MIN) << what << ": " << f;
      }
    }
  };
  place_sphere(unit, sphere_record{{z, z, z}, 1}, 1, mesh);
  check_floats(mesh, "a sphere at -0");
  place_sphere(unit, sphere_record{{z, z, z}, 1e-25}, 1, mesh);  // cos(pi / 2) times it is subnormal
  check_floats(mesh, "a small sphere at -0");
  place_cone(unit, cone_record{{z, z, z}, 1, {z, z, -2}, 0.5}, 1, mesh);
  check_floats(mesh, "a cone down the axis");
  place_cone(unit, cone_record{{z, 1, z}, 1, {z, -1, z}, 0}, 1, mesh);
  check_floats(mesh, "a cone along -y");
  const vec3 corners[4] = {{z, z, 10}, {10, z, z}, {z, z, -10}, {-10, z, z}};
  place_plate(corners, 4, 1, mesh);
  check_floats(mesh, "a plate at -0");
}

// Which solids keep their shape in floats: the shortest edge against two float
// steps at the largest coordinate, and the floats' least normal values.
TEST(TessellationTest, ASolidFitsFloatsWhileItsVerticesStandApart) {
  const unit_solids unit = make_unit_solids(24);
  struct sphere_case {
    sphere_record sphere;
    double scale;
    bool fits;
  };
  const sphere_case spheres[] = {
      {{{0, 0, 0}, 1}, 1, true},
      {{{0, 0, 0}, 1e-320}, 1, false},
      {{{0, 0, 0}, 1e-30}, 1, true},
      {{{0, 0, 0}, 1e-36}, 1, false},       // its shortest edge near the least normal float
      {{{100, 0, 0}, 0.001}, 1, true},      // an edge of 6.8e-5 at 100
      {{{0, 0, -10000}, 0.001}, 1, false},  // and at 10000, where floats step by 0.001
      {{{0, 0, -10000}, 0.001}, 1e-15, false},
      {{{1e300, 0, 0}, 1}, 1, true},  // too large: refused where it is placed
  };
  for (const sphere_case& c : spheres) {
    EXPECT_EQ(fits_floats(unit, c.sphere, c.scale), c.fits)
        << c.sphere.centre.x << " " << c.sphere.centre.z << " " << c.sphere.radius << " at " << c.scale;
  }
  EXPECT_TRUE(fits_floats(unit, cone_record{{0, 0, 0}, 1, {0, 0, 1}, 0}, 1));
  EXPECT_TRUE(fits_floats(unit, cone_record{{0, 0, 0}, 0, {0, 0, 1}, 1}, 1));
  EXPECT_FALSE(fits_floats(unit, cone_record{{1, 0, 0}, 1, {1, 0, 1e-9}, 1}, 1));
  // An end too narrow is a tip; two such ends leave no cone.
  const cone_record narrow{{0, 0, 0}, 1, {0, 0, 1}, 1e-9};
  EXPECT_TRUE(fits_floats(unit, narrow, 1));
  EXPECT_EQ(cone_in_floats(unit, narrow, 1).apex_radius, 0);
  EXPECT_EQ(cone_in_floats(unit, narrow, 1).base_radius, 1);
  const cone_record near{{0, 0, 0}, 1, {0, 0, 1}, 1e-6};  // a chord of 2.6e-7, above 2^-22 of 1
  EXPECT_EQ(cone_in_floats(unit, near, 1).apex_radius, 1e-6);
  EXPECT_FALSE(fits_floats(unit, cone_record{{0, 0, 0}, 1e-9, {0, 0, 1}, 1e-9}, 1));
  const vec3 square[4] = {{0, 0, 0}, {1e-3, 0, 0}, {1e-3, 1e-3, 0}, {0, 1e-3, 0}};
  EXPECT_TRUE(fits_floats(square, 4, 1));
  EXPECT_TRUE(fits_floats(square, 4, 1e-15));
  EXPECT_FALSE(fits_floats(square, 4, 1e-35));
  const vec3 far[3] = {{1e4, 0, 0}, {1e4 + 1e-3, 0, 0}, {1e4, 1, 0}};
  EXPECT_FALSE(fits_floats(far, 3, 1));
}

}  // namespace
