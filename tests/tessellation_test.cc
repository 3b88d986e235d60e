// The tessellation's word on which vertices of a shape share a position or a
// normal, held against the floats it places: equal numbers hold the same bits,
// and different positions of a solid of some size stand apart.
#include "export/mesh/tessellation.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(sharing.normals, normals) << what;
  const std::vector<triple> placed = by_number(mesh.positions, sharing.position_of, sharing.positions, what);
  by_number(mesh.normals, sharing.normal_of, sharing.normals, what);
  // The set drops equal triples, so its size falls short as soon as two numbers share a position.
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

}  // namespace
