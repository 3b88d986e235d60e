// The POV-Ray scene's camera, its counts and its numbers, written from records in memory.
#include "export/formats/pov_scene.h"

#include <gtest/gtest.h>

#include <string>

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

// Of 3 spheres one has radius 0, of 2 cones one has equal ends, and of 3 polygons the last has
// only two distinct corners. That leaves 2, 1 and 2 written and 3 left out. The second polygon
// repeats one corner but is still a triangle, so it counts as written.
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
    EXPECT_EQ(scene.result.summary, "2 spheres, 1 cones, 2 polygons") << camera;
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
  };
  for (const huge_case& c : cases) {
    // Refusal must not depend on the camera, so each case has to end the same way with and without
    // it.
    for (bool camera : {true, false}) {
      try {
        const written_scene scene = write_scene(scene_file(c.records, c.spheres, c.others), camera);
        EXPECT_EQ(c.refused_at, 0u) << c.name << " was written";
        // The search covers the whole text, so any word containing these letters would fail it
        // too.
        EXPECT_EQ(scene.text.find("inf"), std::string::npos) << c.name << "\n" << scene.text;
        EXPECT_EQ(scene.text.find("nan"), std::string::npos) << c.name << "\n" << scene.text;
        EXPECT_EQ(camera, scene.text.find("light_source") != std::string::npos) << c.name;
      } catch (const vo_error& error) {
        EXPECT_EQ(error.line(), c.refused_at) << c.name << ": " << error.what();
        // The line alone could also match an error of another kind in the same record; the message
        // tells them apart.
        EXPECT_NE(std::string(error.what()).find("too large for a POV-Ray scene"), std::string::npos)
            << error.what();
      }
    }
  }
}

}  // namespace
