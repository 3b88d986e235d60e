// The POV-Ray scene's camera, its counts and its numbers, written from records in memory.
#include "export/formats/pov_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SCENE_HEADER = "\r\n/*----------\r\n INPUT VALUES:\r\n \r\n   -----*/";

// The totals are written as given, not counted from the records, so a caller has to keep the two
// in step. Cones and polygons share the second total.
std::string scene_file(const std::string& records, int spheres, int others) {
  return SCENE_HEADER + records + "\r\n\r\n// TOTAL # SPHERES  = " + std::to_string(spheres) +
         "\r\n// TOTAL # CONES OR POLYGONS = " + std::to_string(others);
}

struct written_scene {
  std::string text;
  export_result result;
};

written_scene write_scene(const std::string& file, bool camera = true) {
  written_scene scene;
  export_options options;
  options.camera = camera;
  const vo_source input(file);
  {
    // The buffer holds a pointer to scene.text and passes on what it still holds when it is
    // destroyed. The inner block ends its life before the return, so the text is whole by then.
    output_buffer out(nullptr, &scene.text);
    scene.result = write_pov(input, out, options);
  }
  return scene;
}

// The scene from its camera on: the declarations that frame the shape.
std::string camera_part(const std::string& scene) {
  // A scene without the declaration gives an empty string, and two of those would compare equal. A
  // test that compares camera parts therefore has to check that one is not empty.
  const size_t at = scene.find("#declare Orbiform_Look_At");
  return at == std::string::npos ? "" : scene.substr(at);
}

TEST(PovSceneTest, TheCameraFramesAConesTipAsASphereOfItsRadiusThere) {
  const std::string sphere = "\r\nsphere { center   0.000   0.000   0.000 radius  1.000 }";
  // A cone reaching far above the sphere: its tip, and not only its base, must be framed.
  const std::string cone =
      sphere +
      "\r\ncone { base   0.000   0.000   0.000  base_radius  1.000  apex   3.000   4.000  50.000  "
      "apex_radius  0.500 }";
  // The cone's base is the sphere already there, with centre 0 0 0 and radius 1, so only its tip
  // can move the camera. This scene puts a sphere of radius 0.5 at that tip instead.
  const std::string tip = sphere + "\r\nsphere { center   3.000   4.000  50.000 radius  0.500 }";
  const std::string with_cone = camera_part(write_scene(scene_file(cone, 1, 1)).text);
  const std::string with_tip = camera_part(write_scene(scene_file(tip, 2, 0)).text);
  const std::string alone = camera_part(write_scene(scene_file(sphere, 1, 0)).text);
  ASSERT_FALSE(with_cone.empty());
  EXPECT_EQ(with_cone, with_tip);
  // Without this, a camera that ignored both the tip and the second sphere would pass the
  // comparison above.
  EXPECT_NE(with_cone, alone);
  // And the cone's base is framed as well as its tip.
  const std::string reversed =
      "\r\ncone { base   3.000   4.000  50.000  base_radius  0.500  apex   0.000   0.000   0.000  "
      "apex_radius  1.000 }";
  // No sphere stands beside this cone: its base is the far end and its apex the unit sphere at the
  // origin. The camera matches only if both ends are framed.
  EXPECT_EQ(camera_part(write_scene(scene_file(reversed, 0, 1)).text), with_tip);
}

TEST(PovSceneTest, TheSummaryCountsWhatIsWrittenKindByKindAndWhatIsLeftOut) {
  const std::string records =
      "\r\nsphere { center   1.000   0.000   0.000 radius  1.000 }"
      "\r\nsphere { center   2.000   0.000   0.000 radius  0.000 }"  // no volume
      "\r\nsphere { center   3.000   0.000   0.000 radius  1.000 }"
      "\r\ncone { base   1.000   0.000   0.000  base_radius  0.500  apex   3.000   0.000   0.000  "
      "apex_radius  0.500 }"
      "\r\ncone { base   1.000   0.000   0.000  base_radius  0.500  apex   1.000   0.000   0.000  "
      "apex_radius  0.500 }"
      "\r\npolygon {\r\n    points 4\r\n    vertex   0.000   0.000   1.000\r\n    vertex   1.000   0.000   "
      "1.000"
      "\r\n    vertex   1.000   1.000   1.000\r\n    vertex   0.000   1.000   1.000\r\n        }"
      "\r\npolygon {\r\n    points 4\r\n    vertex   0.000   0.000   2.000\r\n    vertex   1.000   0.000   "
      "2.000"
      "\r\n    vertex   1.000   1.000   2.000\r\n    vertex   1.000   1.000   2.000\r\n        }"
      "\r\npolygon {\r\n    points 4\r\n    vertex   0.000   0.000   3.000\r\n    vertex   0.000   0.000   "
      "3.000"
      "\r\n    vertex   0.000   0.000   3.000\r\n    vertex   1.000   1.000   3.000\r\n        }";  // no
                                                                                                    // volume
  for (bool camera : {true, false}) {
    const written_scene scene = write_scene(scene_file(records, 3, 5), camera);
    EXPECT_EQ(scene.result.summary, "2 spheres, 1 cone, 2 polygons") << camera;
    EXPECT_EQ(scene.result.left_out, 3) << camera;
  }
}

TEST(PovSceneTest, NumbersTooLargeForAFiniteSceneAreRefusedAtTheirLine) {
  // Every scene that is written holds finite numbers only: its camera and lights
  // too. Past the 32-bit float range a record is refused at its first line.
  struct huge_case {
    const char* name;
    std::string records;
    int spheres, others;
    size_t refused_at;  // 0: written
  };
  const std::string normal = "\r\nsphere { center   1.000   2.000   3.000 radius  1.000 }";
  const huge_case cases[] = {
      {"1e200", "\r\nsphere { center 1e200 0 0 radius 1 }", 1, 0, 6},
      {"-1.7e308", "\r\nsphere { center 0 -1.7e308 0 radius 1 }", 1, 0, 6},
      {"a radius", "\r\nsphere { center 0 0 0 radius 1e39 }", 1, 0, 6},
      {"after a normal sphere",
       normal + "\r\ncone { base 0 0 0 base_radius 1 apex 0 0 -1e200 apex_radius 1 }", 1, 1, 7},
      {"a plate's corner",
       normal + "\r\npolygon {\r\n points 4\r\n vertex 0 0 0\r\n vertex 1 0 0\r\n vertex 1 1e300 0"
                "\r\n vertex 0 1 0\r\n }",
       1, 1, 7},
      {"mixed, within floats",
       normal + "\r\nsphere { center 3e38 -3e38 3e38 radius 3e38 }"
                "\r\nsphere { center -3.4e38 3.4e38 -3.4e38 radius 1 }",
       3, 0, 0},
      {"huge but without volume", normal + "\r\nsphere { center 1e300 -1e300 1e300 radius 0 }", 2, 0, 0},
      // The largest float itself, and the double just past it.
      {"exactly the largest float",
       normal + "\r\nsphere { center -340282346638528859811704183484516925440 0 0 "
                "radius 340282346638528859811704183484516925440 }",
       2, 0, 0},
      {"just past the largest float",
       "\r\nsphere { center 0 340282346638528897590636046441678635009 0 radius 1 }", 1, 0, 6},
  };
  for (const huge_case& c : cases) {
    for (bool camera : {true, false}) {
      try {
        const written_scene scene = write_scene(scene_file(c.records, c.spheres, c.others), camera);
        EXPECT_EQ(c.refused_at, 0u) << c.name << " was written";
        EXPECT_EQ(scene.text.find("inf"), std::string::npos) << c.name << "\n" << scene.text;
        EXPECT_EQ(scene.text.find("nan"), std::string::npos) << c.name << "\n" << scene.text;
        EXPECT_EQ(camera, scene.text.find("light_source") != std::string::npos) << c.name;
      } catch (const vo_error& error) {
        EXPECT_EQ(error.line(), c.refused_at) << c.name << ": " << error.what();
        EXPECT_NE(std::string(error.what()).find("too large for a POV-Ray scene"), std::string::npos)
            << error.what();
      }
    }
  }
}

// A thousandths value as the file's text spells it, trailing zeros cut: the
// scene's text of it.
std::string spelled(int thousandths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", thousandths / 1000.0);
  std::string t = text;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t == "-0" ? "0" : t;
}

// Every number of every object is its record's, whatever the writer keeps of the
// texts it wrote lately: values that repeat, that share a slot of its cache and
// that come back after others took their place. 100000 is 100000, not 1e+05.
TEST(PovSceneTest, EveryObjectHoldsItsRecordsNumbersAsTheFileSpellsThem) {
  std::mt19937 random(26);
  std::uniform_int_distribution<int> coordinate(-150, 150), radius(1, 400);
  const int far[] = {100000000, -100000000, 123456789, 1, -1, 0};  // 100000, -100000, ...
  const auto pick = [&](bool positive) {
    if (random() % 8 == 0) {
      const int v = far[random() % 6];
      return positive && v <= 0 ? 100000000 : v;
    }
    // Often a value of a few: points that share two coordinates and differ in the third.
    if (!positive && random() % 2 == 0) return int(random() % 2) * 250;
    return positive ? radius(random) * 5 : coordinate(random) * 250;
  };
  std::string records, expected;
  const int count = 600;
  for (int i = 0; i < count; ++i) {
    int n[8];
    for (int k = 0; k < 8; ++k) n[k] = pick(k == 3 || k == 7);
    const auto point = [&](const int* p) {
      return "<" + spelled(p[0]) + ", " + spelled(p[2]) + ", " + spelled(p[1]) + ">";
    };
    const auto in_file = [&](const int* p) {
      return spelled(p[0]) + " " + spelled(p[1]) + " " + spelled(p[2]);
    };
    if (i % 2 == 0) {
      records += "\r\nsphere { center " + in_file(n) + " radius " + spelled(n[3]) + " }";
      expected += "sphere { " + point(n) + ", " + spelled(n[3]) + " texture { Orbiform_Sphere_Texture } }\n";
    } else {
      if (n[0] == n[4] && n[1] == n[5] && n[2] == n[6]) n[4] += 1;
      records += "\r\ncone { base " + in_file(n) + " base_radius " + spelled(n[3]) + " apex " +
                 in_file(n + 4) + " apex_radius " + spelled(n[7]) + " }";
      expected += "cone { " + point(n) + ", " + spelled(n[3]) + ", " + point(n + 4) + ", " + spelled(n[7]) +
                  " texture { Orbiform_Cone_Texture } }\n";
    }
  }
  const written_scene scene = write_scene(scene_file(records, count / 2, count / 2));
  std::string objects;
  std::istringstream lines(scene.text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("sphere {", 0) == 0 || line.rfind("cone {", 0) == 0) objects += line + "\n";
  }
  EXPECT_EQ(objects, expected);
  EXPECT_NE(expected.find("100000,"), std::string::npos);
}

// The numbers of a "<x, y, z>" at at in text.
std::vector<double> vector_at(const std::string& text, size_t at) {
  double v[3] = {};
  EXPECT_EQ(std::sscanf(text.c_str() + text.find('<', at), "<%lf, %lf, %lf>", &v[0], &v[1], &v[2]), 3);
  return {v[0], v[1], v[2]};
}

// The camera looks along its forward axis at the middle of the shape's extent
// along its axes: right level (across the sky, y) and up completing them. The
// distance it stands back comes from the half extents along those axes, which
// the scene writes; worked out here from the solids, they agree. The lights: the
// key light, and a dim fill at the camera that casts no shadow.
TEST(PovSceneTest, TheCameraFramesTheExtentAlongItsOwnAxesAndTheFillLightIsDim) {
  struct ball {
    double x, y, z, r;  // the file's axes
  };
  const ball balls[] = {{4, -2, 1, 1}, {-3, 5, 2, 0.5}, {1, 1, 9, 2}, {0, -6, -4, 1.5}, {7, 7, 0, 0.25}};
  std::string records;
  for (const ball& b : balls) {
    char line[120];
    std::snprintf(line, sizeof line, "\r\nsphere { center %.3f %.3f %.3f radius %.3f }", b.x, b.y, b.z, b.r);
    records += line;
  }
  const std::string scene = write_scene(scene_file(records, 5, 0)).text;
  const size_t location = scene.find("#declare Orbiform_Location = Orbiform_Look_At - ");
  ASSERT_NE(location, std::string::npos) << scene;
  const std::vector<double> forward = vector_at(scene, location);
  double half[3];
  ASSERT_EQ(std::sscanf(scene.c_str() + scene.find("> * (", location),
                        "> * (%lf + 1.08 * max(%lf / Orbiform_Right_Tangent, %lf / Orbiform_Up_Tangent));",
                        &half[2], &half[0], &half[1]),
            3)
      << scene.substr(location, 200);
  const std::vector<double> look_at = vector_at(scene, scene.find("#declare Orbiform_Look_At = "));
  // right = sky x forward, made of unit length; up = forward x right.
  const double f[3] = {forward[0], forward[1], forward[2]};
  EXPECT_NEAR(f[0] * f[0] + f[1] * f[1] + f[2] * f[2], 1, 1e-8);
  const double across = std::hypot(f[0], f[2]);
  const double right[3] = {f[2] / across, 0, -f[0] / across};
  const double up[3] = {f[1] * right[2] - f[2] * right[1], f[2] * right[0] - f[0] * right[2],
                        f[0] * right[1] - f[1] * right[0]};
  const double* axes[3] = {right, up, f};
  double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const ball& b : balls) {
    const double p[3] = {b.x, b.z, b.y};  // POV-Ray's axes, y up
    for (int a = 0; a < 3; ++a) {
      const double along = p[0] * axes[a][0] + p[1] * axes[a][1] + p[2] * axes[a][2];
      low[a] = std::min(low[a], along - b.r);
      high[a] = std::max(high[a], along + b.r);
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(half[a], (high[a] - low[a]) / 2, 1e-6) << "axis " << a;
    double middle = 0;
    for (int k = 0; k < 3; ++k) middle += look_at[size_t(k)] * axes[a][k];
    EXPECT_NEAR(middle, (high[a] + low[a]) / 2, 1e-6) << "axis " << a;
  }
  // The camera stands in front of the shape, a little above it and to its right.
  EXPECT_LT(f[1], 0);
  const std::string lights = scene.substr(scene.find("light_source"));
  EXPECT_NE(lights.find(" color rgb 1 }\nlight_source { Orbiform_Location color rgb 0.35 shadowless }\n"),
            std::string::npos)
      << lights;
  EXPECT_EQ(lights.find("light_source", lights.find("Orbiform_Location")), std::string::npos) << lights;
}

}  // namespace
