// orbiform-export end to end: its arguments and failures, and its output read by
// real programs: POV-Ray renders and frames every scene, assimp loads every mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "export_run.h"
#include "tool_process.h"
#include "tool_run.h"

namespace {

// Runs the exporter on one input and one output, with both of its streams in the result. extra is
// split at white space, so "--resolution 16" reaches the program as two arguments and "" adds
// none. The two paths are pushed whole after the options, which lets them hold blanks; an option's
// value passed through extra cannot.
command_result export_file(const std::string& input, const std::string& output,
                           const std::string& extra = "") {
  std::vector<std::string> arguments = words_of(extra);
  arguments.push_back(input);
  arguments.push_back(output);
  return run_export(arguments);
}

// Small runs of every shape and look, in both dialects.
struct shape_run {
  // Names the run in failure messages; it plays no part in the export.
  const char* name;
  // What the tool is given to read, one answer to a line.
  const char* input;
  std::vector<std::string> options;
};

// The renderer's and the mesh loader's tests both walk this table, so a new row is rendered at two
// picture sizes and loaded as a mesh too. The last row alone passes an option, and its input ends
// in a number where the others end in a letter. The two spirals differ only in "0 0 0" against "5
// 5 5", which shows whether a shape away from the origin is framed as well.
const shape_run SHAPES[] = {
    {"spheres_smooth", "s6\n6\n0.8\n10\n0 0 0\nS", {}},
    {"spheres_beaded", "s6\n6\n0.8\n10\n1 2 3\nB", {}},
    {"grids_bars", "g6\n4\n0.5\n0.2\n10\n0 0 0\nG", {}},
    {"grids_plates", "g6\n4\n0.5\n0.2\n10\n0 0 0\nP", {}},
    {"spirals_smooth", "pf2\n10\n0.5\n1.5\n0.5\n10\n0 0 0\nS", {}},
    {"spirals_offset", "pf2\n10\n0.5\n1.5\n0.5\n10\n5 5 5\nS", {}},
    {"spheres_ctds", "s6\n6\n0.8\n10\n0 0 0\n3\n", {"-CT"}},
};

// Every case runs against one directory that holds four entries: three input files and a directory
// named like an input. Nothing may be added to it, so a file left behind by one case fails the
// count in that case and in those after it.
TEST(ExportTest, CommandLineAndReadingErrorsEndCleanlyAndWriteNothing) {
  scratch_dir dir;
  write_file(dir.file("good.vo"), golden("grids_plates_2x2.vo"));
  std::string cut = golden("grids_plates_2x2.vo");
  cut.resize(cut.size() / 2);  // in the middle of a record
  write_file(dir.file("cut.vo"), cut);
  std::string recounted = golden("spirals_ctds_1x4_groups2.vo");
  // Only the last "= 5" in the file is changed, so the records stay as they were and just a total
  // disagrees with them. If the golden file had no such text, replace would throw out_of_range
  // instead of quietly testing an unchanged file.
  recounted.replace(recounted.rfind("= 5"), 3, "= 99");
  write_file(dir.file("recounted.vo"), recounted);
  // A name that exists and yet cannot be read as a file; the reason expected for it comes from
  // DIRECTORY_READ_REASON, not from a literal here.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("directory.vo")));
  const std::string good = dir.file("good.vo"), out = dir.file("out.pov");
  struct error_case {
    std::vector<std::string> arguments;
    // 2 when the command line is refused, 1 when the arguments are accepted but the input cannot
    // be read or parsed.
    int status;
    // Any part of the output: it is searched for, not compared whole, so a case may give just the
    // start of a longer message.
    std::string message;
  };
  // Values are given both as "--name=value" and as a separate argument, and an option without its
  // value stands last, where no argument is left to be taken for it. The numbers in ":21:" and
  // ":30:" are lines of the damaged golden files, so regenerating those files can move them.
  const error_case cases[] = {
      {{}, 2, "an INPUT and an OUTPUT file are needed"},
      {{good}, 2, "an INPUT and an OUTPUT file are needed"},
      {{good, "out.png"}, 2, "OUTPUT must end in .pov or .obj"},
      {{good, out, "third.pov"}, 2, "too many arguments: third.pov"},
      {{"--resolution", "2", good, out}, 2, "--resolution takes a whole number from 3 to 256"},
      {{"--resolution=x", good, out}, 2, "--resolution takes a whole number from 3 to 256"},
      {{"--resolution=", good, out}, 2, "--resolution takes a whole number from 3 to 256"},
      {{"--resolution=12x", good, out}, 2, "--resolution takes a whole number from 3 to 256"},
      {{"--scale=0", good, out}, 2, "--scale takes a number above 0"},
      {{"--scale=1e999", good, out}, 2, "--scale takes a number above 0"},
      {{"--merge-memory=-1", good, out}, 2, "--merge-memory takes a whole number of MiB"},
      {{"--merge-memory", "lots", good, out}, 2, "--merge-memory takes a whole number of MiB"},
      {{"--merge-memory=12x", good, dir.file("out.stl")}, 2, "--merge-memory takes a whole number of MiB"},
      {{"--scale=-2", good, dir.file("out.stl")}, 2, "--scale takes a number"},
      {{good, out, "--resolution"}, 2, "--resolution needs a number"},
      {{good, dir.file("out.stl"), "--scale"}, 2, "--scale needs a number"},
      {{good, dir.file("out.glb"), "--merge-memory"}, 2, "--merge-memory needs a number"},
      // An option that does nothing for OUTPUT's format.
      {{"--no-camera", good, dir.file("out.stl")}, 2, "--no-camera is for a .pov OUTPUT"},
      {{"--instances", good, dir.file("out.stl")}, 2, "--instances is for a .glb OUTPUT"},
      {{"--resolution=8", good, out}, 2, "--resolution is for a .obj, .glb, .stl, .ply or .html OUTPUT"},
      {{"--scale", "2", good, out}, 2, "--scale is for a .obj, .glb, .stl, .ply or .html OUTPUT"},
      {{"--merge-memory=1", good, out}, 2, "--merge-memory is for a .obj"},
      {{"--keep-duplicates", good, out}, 2, "--keep-duplicates is for a .obj"},
      {{"--frobnicate", good, out}, 2, "unknown option --frobnicate"},
      {{"-x", good, out}, 2, "unknown option -x"},
      {{dir.file("missing.vo"), out},
       1,
       "orbiform-export: cannot read " + dir.file("missing.vo") + ": No such file or directory"},
      {{dir.file("directory.vo"), out},
       1,
       "orbiform-export: cannot read " + dir.file("directory.vo") + ": " + DIRECTORY_READ_REASON},
      {{dir.file("cut.vo"), out},
       1,
       dir.file("cut.vo") + ":21: a polygon record cut short by the end of the file"},
      {{dir.file("recounted.vo"), out},
       1,
       dir.file("recounted.vo") + ":30: the totals do not count the coordinates"},
  };
  for (const error_case& c : cases) {
    const command_result result = run_export(c.arguments);
    const std::string arguments = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, c.status) << arguments << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << arguments << "\n" << result.output;
    // A reading error is exempt from this form, since a malformed file's message starts from the
    // file's name and line.
    if (c.status == 2) {
      // One line of what is wrong, then where help is: not the whole usage.
      const size_t first_end = result.output.find('\n');
      // rfind with position 0 can match only at the very start, so this asks whether the output
      // begins with the program's name.
      EXPECT_EQ(result.output.rfind("orbiform-export: ", 0), 0u) << arguments;
      // The help line must be all that follows the first line. With no line end at all, first_end
      // is npos and adding 1 wraps to 0, so the whole output is compared and the check still
      // fails.
      EXPECT_EQ(result.output.substr(first_end + 1), "Try 'orbiform-export --help' for more information.\n")
          << arguments << "\n"
          << result.output;
    }
    EXPECT_EQ(result.output.find("usage:"), std::string::npos) << arguments;
    // The four are good.vo, cut.vo, recounted.vo and directory.vo; missing.vo is never made.
    // Counting entries, rather than looking for out.pov, also catches a temporary file under any
    // other name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4) << arguments;
  }
}

// Passing false for both keeps standard error out of the result, so the text found must have come
// from standard output.
TEST(ExportTest, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const command_result help = run_export({"--help"}, false);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: orbiform-export", 0), 0u) << help.output;
  EXPECT_EQ(run_export({"-h"}, false).output, help.output);
  // Here both streams are joined; the result can equal the text taken from standard output alone
  // only if standard error stayed empty.
  EXPECT_EQ(run_export({"-h"}).output, help.output) << "nothing on standard error";
  // Every option the usage lists is in the manual page's synopsis.
  const std::string manual = read_file(std::string(MAN_DIR) + "/orbiform-export.1");
  const std::string synopsis = manual.substr(0, manual.find(".SH DESCRIPTION"));
  std::istringstream lines(help.output);
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t dashes = line.find("--");
    // An option's line begins with two blanks and a dash; wrapped descriptions and lines with no
    // long name are passed over. A line that begins with a short form still counts, because the
    // long name is looked for anywhere in it.
    if (line.rfind("  -", 0) != 0 || dashes == std::string::npos) continue;
    // Cuts the name at the first blank or "=": from "  --scale=2" it takes "--scale". When neither
    // follows, the length becomes larger than the line and substr stops at the line's end.
    std::string option = line.substr(dashes, line.find_first_of(" =", dashes) - dashes);
    ++options;
    std::string escaped;  // as roff writes it
    // "--scale" is searched for as "\-\-scale"; unescaped, it would not match the page's source.
    for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(synopsis.find(escaped), std::string::npos) << option << " is not in the synopsis";
  }
  // Without a lower bound, a change in the usage's layout that made the loop skip every line would
  // let the test pass with nothing compared.
  EXPECT_GE(options, 9) << help.output;
  const command_result version = run_export({"--version"}, false);
  EXPECT_EQ(version.status, 0);
  unsigned major = 0, minor = 0;
  char end = 0;
  // The third conversion takes the character right after the minor number. For "1.2" and a line
  // end it is the line end; for "1.2.3" it would be a full stop, which the next check refuses.
  EXPECT_EQ(std::sscanf(version.output.c_str(), "orbiform-export %u.%u%c", &major, &minor, &end), 3)
      << version.output;
  EXPECT_EQ(end, '\n') << version.output;
}

// The later steps build on the files of the earlier ones: scene.Pov is the reference for the
// dashed and piped runs, and mesh.obj at its default scale is read before the scaled runs write
// over it. Keep that order when adding a step.
TEST(ExportTest, OptionsTakeTheirValueEitherWayAndExtensionsAnyCase) {
  scratch_dir dir;
  write_file(dir.file("one.vo"),
             "\n/*\n*/\nsphere { center 1 2 3 radius 2 }\n\n// TOTAL # SPHERES  = 1\n"
             "// TOTAL # CONES OR POLYGONS = 0");
  const std::string input = dir.file("one.vo");
  // A sphere of 16 segments has 7 rings of 16 and its two poles.
  for (const char* option : {"--resolution=16", "--resolution 16"}) {
    const command_result result = export_file(input, dir.file("mesh.OBJ"), option);
    EXPECT_EQ(result.status, 0) << option << ": " << result.output;
    EXPECT_NE(result.output.find("114 vertices, 224 faces"), std::string::npos)
        << option << ": " << result.output;
  }
  // Compares the upper-case extension's file with one written under the lower-case name, so the
  // extension's case may change neither the format nor a byte of the mesh. The second export has a
  // directory of its own, where the two names cannot meet on a file system that ignores case.
  EXPECT_EQ(read_file(dir.file("mesh.OBJ")), [&] {
    scratch_dir again;  // the same name, for the same material library line
    export_file(input, again.file("mesh.obj"), "--resolution=16");
    return read_file(again.file("mesh.obj"));
  }());
  // With no option the sphere is finer: 266 is 11 rings of 24 vertices and two poles. This run
  // also leaves the mesh.obj that is read below as the unscaled one.
  EXPECT_NE(export_file(input, dir.file("mesh.obj")).output.find("266 vertices"), std::string::npos);
  // The extra text splits into the single argument "--", so this also shows that ordinary paths
  // are still taken after the options have ended.
  const command_result scene = export_file(input, dir.file("scene.Pov"), "-- ");
  EXPECT_EQ(scene.status, 0) << scene.output;
  EXPECT_NE(read_file(dir.file("scene.Pov")).find("camera {"), std::string::npos);
  // After "--" a name that starts with a dash is a file.
  write_file(dir.file("-dashed.vo"), read_file(input));
  // Run directly and from inside the directory, because the argument itself has to start with a
  // dash; the full path that export_file is given elsewhere would start with the directory.
  const process_result dashed = run_process(EXPORT_BIN, {"--", "-dashed.vo", "dashed.pov"}, dir.path(), "");
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_EQ(read_file(dir.file("dashed.pov")), read_file(dir.file("scene.Pov")));
  // A lone "-" is the standard input.
  const process_result piped = run_process(EXPORT_BIN, {"-", "piped.pov"}, dir.path(), read_file(input));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read_file(dir.file("piped.pov")), read_file(dir.file("scene.Pov")));
  // The scale's value either way, and not ignored.
  const std::string unscaled = read_file(dir.file("mesh.obj"));
  // The two forms are compared with each other and then with the unscaled mesh: equality alone
  // would also hold if both forms were accepted and had no effect.
  export_file(input, dir.file("mesh.obj"), "--scale=2.5");
  const std::string scaled = read_file(dir.file("mesh.obj"));
  export_file(input, dir.file("mesh.obj"), "--scale 2.5");
  EXPECT_EQ(read_file(dir.file("mesh.obj")), scaled);
  EXPECT_NE(scaled, unscaled);
}

// A picture as POV-Ray writes it with +FP: "P6", comment lines, "width height
// 255", then RGB bytes.
struct picture {
  int width = 0, height = 0;
  std::string rgb;
  // Returns false unless the header has its four fields, the width is positive and exactly width x
  // height x 3 bytes follow, so a picture cut short is not taken for a whole one. Fields are set
  // even on some failures; callers go by the result.
  bool read(const std::string& ppm) {
    std::vector<std::string> fields;  // P6, width, height, 255
    size_t at = 0;
    while (fields.size() < 4 && at < ppm.size()) {
      if (std::isspace(static_cast<unsigned char>(ppm[at]))) {
        ++at;
      } else if (ppm[at] == '#') {
        // Moves to the comment's line end, which the next turn skips as white space. A comment
        // that never ends gives npos, which stops the loop with too few fields, and the read
        // fails.
        at = ppm.find('\n', at);
      } else {
        // The min handles a field that runs to the end of the text, where find_first_of gives
        // npos.
        const size_t end = std::min(ppm.size(), ppm.find_first_of(" \t\r\n", at));
        fields.push_back(ppm.substr(at, end - at));
        at = end;
      }
    }
    if (fields.size() != 4 || fields[0] != "P6" || fields[3] != "255") return false;
    width = std::atoi(fields[1].c_str());
    height = std::atoi(fields[2].c_str());
    // Just one byte is skipped, since a pixel's value may itself equal a blank or a line end;
    // skipping more would shift every colour. The min keeps substr in range when nothing follows
    // the header.
    rgb = ppm.substr(std::min(ppm.size(), at + 1));  // one white space ends the header
    return width > 0 && rgb.size() == size_t(width) * size_t(height) * 3;
  }
  // The three bytes of one pixel, rows from the top and pixels from the left. In a picture 320
  // wide, pixel (2, 1) starts at byte (1 x 320 + 2) x 3 = 966. x and y must lie inside the
  // picture.
  std::string at(int x, int y) const { return rgb.substr((size_t(y) * size_t(width) + size_t(x)) * 3, 3); }
};

// Where a picture's pixels differ from its background, the colour of its corner.
struct shape_pixels {
  // on_border counts the differing pixels on the outermost rows and columns; any above 0 means the
  // shape touches the picture's edge and may go on beyond it. A corner pixel counts once.
  long count = 0, on_border = 0;
  int left, right, top, bottom;
  // The limits start inside out so that the first differing pixel sets all four. If there is none
  // they stay that way: in a picture 320 wide, right - left is -321, which no test of the span can
  // take for a shape.
  explicit shape_pixels(const picture& p) : left(p.width), right(-1), top(p.height), bottom(-1) {
    const std::string background = p.at(0, 0);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        // Exact comparison of the colours, so it relies on a background of one flat colour; a
        // gradient would count almost wholly as shape.
        if (p.at(x, y) == background) continue;
        ++count;
        if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) ++on_border;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
      }
    }
  }
};

// Renders a scene in dir to render.ppm and reads it into image. POV-Ray runs from inside dir, so
// scene is a bare name and an #include finds files beside it. The checks here do not stop the
// calling test: it still has to look at the returned status, and image may be unread when a check
// has failed.
command_result render(const scratch_dir& dir, const std::string& scene, int width, int height,
                      picture& image) {
  // -D keeps POV-Ray from opening a preview window, which a build machine may have no display for;
  // +FP asks for the PPM that picture reads.
  const command_result rendered =
      run_command("cd '" + dir.path() + "' && povray -D -V +I" + scene + " +Orender.ppm +FP +W" +
                  std::to_string(width) + " +H" + std::to_string(height));
  EXPECT_TRUE(image.read(read_file(dir.file("render.ppm")))) << scene << ": no picture\n" << rendered.output;
  EXPECT_EQ(rendered.output.find("Parse Error"), std::string::npos) << rendered.output;
  EXPECT_EQ(rendered.output.find("Possible Parse Error"), std::string::npos) << rendered.output;
  EXPECT_EQ(rendered.output.find("Parse Warning"), std::string::npos) << rendered.output;
  return rendered;
}

// The text put there first is no valid export, so finding it afterwards would mean the run
// reported success without replacing it. The check for emptiness is separate because a file merely
// truncated also differs from that text.
TEST(ExportTest, AnExistingOutputIsReplaced) {
  scratch_dir dir;
  write_file(dir.file("plates.vo"), golden("grids_plates_2x2.vo"));
  for (const char* output : {"plates.pov", "plates.obj"}) {
    write_file(dir.file(output), "an earlier export");
    const command_result result = export_file(dir.file("plates.vo"), dir.file(output));
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string written = read_file(dir.file(output));
    EXPECT_NE(written, "an earlier export") << output;
    EXPECT_FALSE(written.empty()) << output;
  }
}

TEST(ExportTest, AnObjWhoseMaterialsCannotMoveIntoPlaceLeavesBothEarlierFiles) {
  // On every system: the earlier OBJ is put back, and nothing else is left.
  scratch_dir dir;
  write_file(dir.file("plates.vo"), golden("grids_plates_2x2.vo"));
  write_file(dir.file("x.obj"), "an earlier export");
  // A directory under the material library's name is what makes the move fail: a file cannot be
  // renamed over it. It needs no permissions to be changed, so it works for any user.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("x.mtl")));
  const command_result result = export_file(dir.file("plates.vo"), dir.file("x.obj"));
  EXPECT_EQ(result.status, 1);
  // Only the start is fixed; what follows the last colon is the system's own reason and differs
  // between systems.
  EXPECT_EQ(result.output.rfind("orbiform-export: cannot write " + dir.file("x.mtl") + ": ", 0), 0u)
      << result.output;
  EXPECT_EQ(read_file(dir.file("x.obj")), "an earlier export");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("x.mtl")));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order. The exact list then shows that no temporary
  // file stays behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"plates.vo", "x.mtl", "x.obj"}));
}

// Two conditions bound the camera from both sides: no shape pixel on the border means it is not
// too close, and a minimum span means it is not too far. The wide and the tall picture make a
// different side the narrow one.
TEST(ExportTest, PovRayFramesTheWholeShapeInAWideAndATallPicture) {
  if (const std::string why = missing_program("povray", "povray"); !why.empty()) GTEST_SKIP() << why;
  for (const shape_run& shape : SHAPES) {
    scratch_dir dir;
    // Leaves its result as sphere.vo in dir, the file exported next.
    ASSERT_EQ(run_tool_in(dir, shape.input, shape.options).status, 0) << shape.name;
    const command_result exported = export_file(dir.file("sphere.vo"), dir.file("scene.pov"));
    ASSERT_EQ(exported.status, 0) << shape.name << ": " << exported.output;
    for (const auto& [width, height] : {std::pair{320, 120}, std::pair{120, 320}}) {
      const std::string size =
          std::string(shape.name) + " at " + std::to_string(width) + "x" + std::to_string(height);
      picture image;
      EXPECT_EQ(render(dir, "scene.pov", width, height, image).status, 0) << size;
      // Stops here when the picture was not read, before its pixels are measured.
      ASSERT_EQ(image.width, width) << size;
      const shape_pixels shape_seen(image);
      EXPECT_EQ(shape_seen.on_border, 0) << size;
      // Framed, not lost in the distance: the shape spans most of one side.
      EXPECT_TRUE(shape_seen.right - shape_seen.left > width * 6 / 10 ||
                  shape_seen.bottom - shape_seen.top > height * 6 / 10)
          << size << ": spans " << shape_seen.left << ".." << shape_seen.right << " by " << shape_seen.top
          << ".." << shape_seen.bottom;
    }
  }
}

// A lone sphere of radius 0 gives the camera nothing to frame, so a distance worked out from the
// shape's size could become zero or not a number. The text is searched for such values, and the
// render then shows that POV-Ray accepts the scene.
TEST(ExportTest, AShapeWithNothingToShowStillGetsASoundCamera) {
  if (const std::string why = missing_program("povray", "povray"); !why.empty()) GTEST_SKIP() << why;
  scratch_dir dir;
  write_file(dir.file("sphere.vo"),
             "\n/*\n*/\nsphere { center 5 5 5 radius 0 }\n\n// TOTAL # SPHERES  = 1\n"
             "// TOTAL # CONES OR POLYGONS = 0");
  ASSERT_EQ(export_file(dir.file("sphere.vo"), dir.file("scene.pov")).status, 0);
  const std::string scene = read_file(dir.file("scene.pov"));
  EXPECT_EQ(scene.find("nan"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("inf"), std::string::npos) << scene;
  picture image;
  EXPECT_EQ(render(dir, "scene.pov", 64, 48, image).status, 0);
  // Every pixel equals the corner's: the sphere without volume leaves no mark.
  EXPECT_EQ(shape_pixels(image).count, 0);
}

// The declared name must exist whatever the file holds, because the including scene refers to it
// by name and would not parse without it. The form differs: a union for many solids, an object for
// one, and a sphere that does not show for none.
TEST(ExportTest, DeclarationsWithoutCameraAreIncludedInASceneOfOnesOwn) {
  if (const std::string why = missing_program("povray", "povray"); !why.empty()) GTEST_SKIP() << why;
  const std::string one_sphere =
      "\n/*\n*/\nsphere { center 1 2 3 radius 4 }\n\n// TOTAL # SPHERES  = 1\n// TOTAL # CONES OR POLYGONS = "
      "0";
  const std::string nothing_solid =
      "\n/*\n*/\nsphere { center 1 2 3 radius 0 }\n\n// TOTAL # SPHERES  = 1\n// TOTAL # CONES OR POLYGONS = "
      "0";
  struct include_case {
    const char* what;
    std::string file;  // empty: a run of the tool
    const char* declared;
    bool shows;
  };
  const include_case cases[] = {
      {"a run of many solids", "", "#declare Orbiform_Shape = union {", true},
      {"one solid", one_sphere, "#declare Orbiform_Shape = object {", true},
      {"no solid", nothing_solid, "#declare Orbiform_Shape = sphere", false},
  };
  for (const include_case& c : cases) {
    scratch_dir dir;
    if (c.file.empty()) {
      ASSERT_EQ(run_tool_in(dir, "s6\n6\n0.8\n10\n0 0 0\nS").status, 0);
    } else {
      write_file(dir.file("sphere.vo"), c.file);
    }
    ASSERT_EQ(export_file(dir.file("sphere.vo"), dir.file("shape.pov"), "--no-camera").status, 0) << c.what;
    const std::string declarations = read_file(dir.file("shape.pov"));
    EXPECT_NE(declarations.find(c.declared), std::string::npos) << c.what << ":\n" << declarations;
    // These belong to the including scene, which sets them itself; --no-camera must leave out all
    // of them, not just the camera.
    for (const char* scene_part : {"camera", "light_source", "#version", "global_settings", "background"}) {
      EXPECT_EQ(declarations.find(scene_part), std::string::npos) << c.what << ": " << scene_part;
    }
    // Written beside shape.pov, which it includes by its bare name and places through
    // Orbiform_Shape with a scale of its own, as a user's scene would.
    write_file(dir.file("own.pov"),
               "#version 3.7;\n"
               "global_settings { assumed_gamma 1.0 }\n"
               "#include \"shape.pov\"\n"
               "background { color rgb <0, 0, 0.2> }\n"
               "camera { location <0, 0, -50> look_at <0, 0, 0> }\n"
               "light_source { <-30, 60, -60> color rgb 1 }\n"
               "object { Orbiform_Shape scale 1.2 }\n");
    picture image;
    EXPECT_EQ(render(dir, "own.pov", 96, 72, image).status, 0) << c.what;
    const shape_pixels shape_seen(image);
    // The third case has to parse and render like the others and yet show nothing.
    EXPECT_EQ(shape_seen.count > 0, c.shows) << c.what;
    EXPECT_EQ(shape_seen.on_border, 0) << c.what;
  }
}

// The exports of every golden file as the exporter wrote them before it streamed
// (tests/golden/exported: the whole file read first, the objects kind by kind;
// the meshes at --resolution 3 as the shared tessellation writes them, with
// normals and duplicates merged). Streaming writes in file order and no "-0", and
// the scene's camera changed; each kind's objects, in their order, are the same.
std::string without_negative_zeros(const std::string& text) {
  // The characters that tell a zero standing alone from one within a longer number or an exponent.
  auto part_of_number = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e';
  };
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the minus of a whole "-0" is dropped: "<-0, 1>" becomes "<0, 1>". "-0.5" keeps its sign
    // because a point follows the zero, and "1e-05" because an "e" stands before the minus.
    const bool negative_zero = text[i] == '-' && i + 1 < text.size() && text[i + 1] == '0' &&
                               (i == 0 || !part_of_number(text[i - 1])) &&
                               (i + 2 == text.size() || !part_of_number(text[i + 2]));
    if (!negative_zero) plain += text[i];
  }
  return plain;
}

// Sorts a scene's object lines by kind and keeps their order within each kind, so two scenes that
// interleave the kinds differently compare equal. Only lines that start with a kind's word are
// kept; the camera, the header and indented lines have no say.
std::map<std::string, std::vector<std::string>> scene_objects(const std::string& scene) {
  std::map<std::string, std::vector<std::string>> objects;
  std::istringstream lines(scene);
  for (std::string line; std::getline(lines, line);) {
    for (const char* kind : {"sphere ", "cone ", "mesh "}) {
      if (line.rfind(kind, 0) == 0) objects[kind].push_back(line);
    }
  }
  return objects;
}

// A mesh's solids by group, each as its vertex lines and its faces numbered from
// its own first vertex: every solid writes its vertices, then its faces.
std::map<std::string, std::vector<std::string>> mesh_solids(const std::string& mesh) {
  std::map<std::string, std::vector<std::string>> solids;
  std::istringstream lines(mesh);
  std::string group, solid;
  // OBJ numbers vertices from 1 through the whole file, so vertices is never reset. After a first
  // solid of 114 vertices, first becomes 115, and the next solid's face "115 116 117" is stored as
  // "0 1 2".
  long first = 1, vertices = 0;
  bool in_faces = false;
  // Stores the solid gathered so far and starts the next at the following vertex. With nothing
  // gathered, as at the first group line, it stores nothing.
  auto close_solid = [&] {
    if (!solid.empty()) solids[group].push_back(solid);
    solid.clear();
    first = vertices + 1;
    in_faces = false;
  };
  for (std::string line; std::getline(lines, line);) {
    // The solid has to be closed before group changes, or it would be filed under the next group's
    // name.
    if (line.rfind("g ", 0) == 0 || line.rfind("o ", 0) == 0) {
      close_solid();
      group = line.substr(2);
    } else if (line.rfind("v ", 0) == 0) {
      // A vertex after a face is the only sign that a new solid begins within a group; this fails
      // for a mesh that writes all its vertices first. The blank in "v " keeps normals, "vn", out.
      if (in_faces) close_solid();
      solid += line + "\n";
      ++vertices;
    } else if (line.rfind("f ", 0) == 0) {
      in_faces = true;
      std::istringstream words(line.substr(2));
      solid += "f";
      // stol stops at the first character that is no digit, so a corner "12//7" counts as vertex
      // 12 and its normal's number is ignored.
      for (std::string corner; words >> corner;) solid += " " + std::to_string(std::stol(corner) - first);
      solid += "\n";
    }
  }
  // The last solid has no vertex or group line after it to close it.
  close_solid();
  return solids;
}

// Each golden file is exported afresh as a scene and a mesh, and both are compared with the stored
// exports by content, not byte for byte. The stored text has its "-0" removed first; the new text
// must have none to begin with, which is checked by removing them and finding nothing changed.
TEST(ExportTest, StreamingWritesTheObjectsOfEveryGoldenFileAsBefore) {
  for (const char* name :
       {"grids_bars_2x2", "grids_extended_bars", "grids_extended_ctds", "grids_extended_plates",
        "grids_plates_2x2", "spheres_beaded_3x2_offset", "spheres_ctds_4x4_groups5", "spheres_smooth_4x4",
        "spirals_backwards_smooth_1x4", "spirals_ctds_1x4_groups2", "spirals_smooth_1x4"}) {
    scratch_dir dir;
    const std::string input = std::string(GOLDEN_DIR) + "/" + name + ".vo";
    ASSERT_EQ(export_file(input, dir.file("scene.pov")).status, 0) << name;
    // The resolution must be that of the stored .r3.obj files, or no vertex list would match.
    ASSERT_EQ(export_file(input, dir.file("mesh.obj"), "--resolution 3").status, 0) << name;
    const std::string scene = read_file(dir.file("scene.pov")), mesh = read_file(dir.file("mesh.obj"));
    EXPECT_EQ(scene, without_negative_zeros(scene)) << name << ": a -0 in the scene";
    EXPECT_EQ(mesh, without_negative_zeros(mesh)) << name << ": a -0 in the mesh";
    const std::map<std::string, std::vector<std::string>> objects = scene_objects(scene);
    EXPECT_EQ(objects,
              scene_objects(without_negative_zeros(golden(std::string("exported/") + name + ".pov"))))
        << name;
    EXPECT_EQ(mesh_solids(mesh),
              mesh_solids(without_negative_zeros(golden(std::string("exported/") + name + ".r3.obj"))))
        << name;
  }
}

// The number after label in assimp's report.
long count_in(const std::string& report, const std::string& label) {
  const size_t at = report.find("\n" + label);
  return at == std::string::npos ? -1 : std::atol(report.c_str() + report.find_first_of("0123456789", at));
}

TEST(ExportTest, AssimpLoadsTheMeshOfEveryShapeWithTheCountsWritten) {
  if (const std::string why = missing_program("assimp", "assimp-utils"); !why.empty()) GTEST_SKIP() << why;
  for (const shape_run& shape : SHAPES) {
    scratch_dir dir;
    ASSERT_EQ(run_tool_in(dir, shape.input, shape.options).status, 0) << shape.name;
    const command_result exported =
        export_file(dir.file("sphere.vo"), dir.file("mesh.obj"), "--resolution 12");
    ASSERT_EQ(exported.status, 0) << shape.name << ": " << exported.output;
    long vertices = 0, faces = 0;
    // The output holds an earlier ": " after the program's name, so the search first goes to the
    // file's name and takes the colon behind it. Both numbers must convert, or the comparisons
    // below would run on zeros.
    ASSERT_EQ(
        std::sscanf(exported.output.c_str() + exported.output.find(": ", exported.output.find("mesh.obj")),
                    ": %ld vertices, %ld faces", &vertices, &faces),
        2)
        << exported.output;
    // Read raw, every face is a triangle of its own three vertices.
    const command_result raw = run_command("assimp info '" + dir.file("mesh.obj") + "' --raw");
    ASSERT_EQ(raw.status, 0) << raw.output;
    EXPECT_EQ(count_in(raw.output, "Faces:"), faces) << shape.name;
    // With --raw assimp does not join equal vertices, so each triangle brings three of its own:
    // 224 faces would give 672 vertices, however many the exporter shared.
    EXPECT_EQ(count_in(raw.output, "Vertices:"), 3 * faces) << shape.name;
    EXPECT_NE(raw.output.find("Primitive Types:    triangles"), std::string::npos) << shape.name;
  }
}

TEST(ExportTest, AssimpFindsEveryVertexOfAMeshWithNoSharedPoints) {
  if (const std::string why = missing_program("assimp", "assimp-utils"); !why.empty()) GTEST_SKIP() << why;
  scratch_dir dir;
  // The beads of a spiral lie apart, so no two vertices of the mesh coincide and
  // assimp, joining identical vertices, must find exactly those written.
  ASSERT_EQ(run_tool_in(dir, "pf1\n4\n1\n2\n1\n10\n0 0 0\nB").status, 0);
  const command_result exported = export_file(dir.file("sphere.vo"), dir.file("beads.obj"));
  EXPECT_NE(exported.output.find("1330 vertices, 2640 faces"), std::string::npos) << exported.output;
  // Without --raw this time, so assimp joins identical vertices. It must end with the exporter's
  // own count, which shows that faces share vertices as written and that no point was written
  // twice.
  const command_result joined = run_command("assimp info '" + dir.file("beads.obj") + "'");
  EXPECT_EQ(count_in(joined.output, "Vertices:"), 1330);
  EXPECT_EQ(count_in(joined.output, "Faces:"), 2640);
  EXPECT_NE(joined.output.find("(spheres)"), std::string::npos);
}

// A scene file of these records and the totals that count them.
std::string scene_file(const std::string& records, int spheres, int others) {
  return "\r\n/*---\r\n---*/" + records + "\r\n\r\n// TOTAL # SPHERES  = " + std::to_string(spheres) +
         "\r\n// TOTAL # CONES OR POLYGONS = " + std::to_string(others);
}

TEST(ExportTest, TheSummarySaysInOneSentenceHowManySolidsOfEachKindWereWrittenAndLeftOut) {
  scratch_dir dir;
  const std::string plate =
      "\r\npolygon {\r\n points 4\r\n vertex 0 0 1\r\n vertex 1 0 1\r\n vertex 1 1 1\r\n vertex 0 1 1\r\n }";
  // Four spheres, one of radius 0, then a cone and the same plate twice, so the totals are 4 and
  // 3. The radius 0 sphere is the one "without volume", and the second plate is the duplicate.
  write_file(dir.file("mixed.vo"),
             scene_file("\r\nsphere { center 1 0 0 radius 1 }\r\nsphere { center 2 0 0 radius 0 }"
                        "\r\nsphere { center 3 0 0 radius 1 }\r\nsphere { center 4 0 0 radius 1 }"
                        "\r\ncone { base 1 0 0 base_radius 1 apex 3 0 0 apex_radius 1 }" +
                            plate + plate,
                        4, 3));
  // One sentence, whatever the format says of its own.
  struct summary_case {
    const char* output;
    const char* option;
    const char* summary;  // after "wrote OUTPUT: "
  };
  // The duplicate plate shows where merging applies: the scene keeps both polygons, the .html and
  // .stl merge them into one, and --keep-duplicates brings the second back. Solids without volume
  // are left out in every row.
  const summary_case cases[] = {
      {"mixed.pov", "", "3 spheres, 1 cone, 2 polygons; 1 without volume left out"},
      {"mixed.pov", "--no-camera", "3 spheres, 1 cone, 2 polygons; 1 without volume left out"},
      {"mixed.html", "", "3 spheres, 1 cone, 1 polygon; 1 duplicate merged, 1 without volume left out"},
      {"mixed.stl", "--keep-duplicates", "(3 spheres, 1 cone, 2 polygons; 1 without volume left out)"},
      {"mixed.stl", "", "(3 spheres, 1 cone, 1 polygon; 1 duplicate merged, 1 without volume left out)"},
  };
  for (const summary_case& c : cases) {
    const command_result result = export_file(dir.file("mixed.vo"), dir.file(c.output), c.option);
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string said = "wrote " + dir.file(c.output) + ": ";
    EXPECT_EQ(result.output.rfind("orbiform-export: " + said, 0), 0u) << result.output;
    // Compares the end of the output, the 1 being its final line end. What stands between "wrote
    // OUTPUT: " and the summary is left open, because a mesh format may say something of its own
    // there.
    EXPECT_EQ(result.output.substr(result.output.size() - std::strlen(c.summary) - 1),
              c.summary + std::string("\n"))
        << c.output << " " << c.option << ": " << result.output;
  }
}

TEST(ExportTest, NumbersTooLargeForTheFormatAreRefusedAndNothingIsWritten) {
  // The scene refuses a solid past the 32-bit float range at its line; each mesh,
  // whose coordinates are 32-bit floats, refuses it too.
  scratch_dir dir;
  // Each file starts with an ordinary sphere, so the refusal comes after a solid that could be
  // written, and the check for the missing output also covers what was already under way.
  write_file(dir.file("huge.vo"), scene_file("\r\nsphere { center 1 2 3 radius 1 }"
                                             "\r\nsphere { center 1e200 2 3 radius 1 }",
                                             2, 0));
  // -4e38 is past the largest 32-bit float, about 3.4e38, yet well within a double, so it is read
  // as a number and refused only for its range. 1e200 in the other file is far beyond it.
  write_file(dir.file("beyond_float.vo"), scene_file("\r\nsphere { center 1 2 3 radius 1 }"
                                                     "\r\ncone { base 0 0 0 base_radius 1 apex 0 -4e38 0 "
                                                     "apex_radius 1 }",
                                                     1, 1));
  struct refusal {
    std::string input, output, message;
  };
  const refusal cases[] = {
      {"huge.vo", "scene.pov", "huge.vo:5: a number too large for a POV-Ray scene"},
      {"beyond_float.vo", "scene.pov", "beyond_float.vo:5: a number too large for a POV-Ray scene"},
      {"huge.vo", "mesh.stl", "too large for the mesh's 32-bit floats"},
      {"beyond_float.vo", "mesh.stl", "too large for the mesh's 32-bit floats"},
      {"beyond_float.vo", "mesh.ply", "too large for the mesh's 32-bit floats"},
      {"beyond_float.vo", "mesh.glb", "too large for the mesh's 32-bit floats"},
      {"beyond_float.vo", "mesh.obj", "too large for the mesh's 32-bit floats"},
  };
  for (const refusal& c : cases) {
    const command_result result = export_file(dir.file(c.input), dir.file(c.output));
    // The status of an input that cannot be exported, not the 2 of a wrong command line: the
    // arguments themselves are fine.
    EXPECT_EQ(result.status, 1) << c.input << " to " << c.output << ": " << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos)
        << c.input << " to " << c.output << ": " << result.output;
    EXPECT_FALSE(std::filesystem::exists(dir.file(c.output))) << c.output;
  }
}

}  // namespace

namespace {

// A scale past the range where a mesh's floats hold the shape is a usage error;
// so is an OBJ whose .mtl name its mtllib line cannot hold, refused before
// anything is written. A blank in a directory's name is no matter: the line
// names the .mtl beside the OBJ.
TEST(ExportTest, ScalesBeyondTheFloatsAndMtlNamesAnObjCannotHoldAreRefused) {
  scratch_dir dir;
  write_file(dir.file("in.vo"), golden("spheres_smooth_4x4.vo"));
  const std::string input = dir.file("in.vo");
  struct refused_case {
    std::vector<std::string> arguments;
    std::string message;
    // Whether the hint at --help follows. The status is 2 in both kinds, so only this text tells a
    // bad option value from a file name the OBJ cannot refer to.
    bool usage;
  };
  const std::string range = "--scale takes a number from 1e-15 to 1e15";
  const std::string mtllib = "mtllib line, which readers end at a blank";
  // 9e-16 and 1.1e15 lie just outside the two limits. Besides blanks, tabs and line ends, "#" is
  // refused in the name, as it starts a comment in an OBJ.
  const refused_case cases[] = {
      {{"--scale=1e-30", input, dir.file("out.stl")}, range, true},
      {{"--scale=9e-16", input, dir.file("out.glb")}, range, true},
      {{"--scale", "1.1e15", input, dir.file("out.ply")}, range, true},
      {{input, dir.file("my shape.obj")}, mtllib, false},
      {{input, dir.file("my\nshape.obj")}, mtllib, false},
      {{input, dir.file("my\tshape.obj")}, mtllib, false},
      {{input, dir.file("my#shape.obj")}, mtllib, false},
  };
  for (const refused_case& c : cases) {
    const command_result result = run_export(c.arguments);
    const std::string arguments = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.status, 2) << arguments << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << arguments << "\n" << result.output;
    EXPECT_EQ(result.output.find("Try 'orbiform-export --help'") != std::string::npos, c.usage) << arguments;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << arguments;
  }
  // Both limits themselves are allowed.
  for (const char* scale : {"--scale=1e-15", "--scale=1e15"}) {
    const command_result result = export_file(input, dir.file("out.stl"), scale);
    EXPECT_EQ(result.status, 0) << scale << ": " << result.output;
  }
  // By the system's own separator, a backslash on Windows.
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("my shapes")));
  // The separator is a wide character on Windows, so it is cast to char before it joins the
  // string.
  const std::string obj =
      dir.file("my shapes") + char(std::filesystem::path::preferred_separator) + "shape.obj";
  const command_result spaced = export_file(input, obj);
  EXPECT_EQ(spaced.status, 0) << spaced.output;
  // The line ends on both sides pin the whole line: the bare name shape.mtl, with no trace of the
  // directory whose blank would have cut it short.
  EXPECT_NE(read_file(dir.file("my shapes/shape.obj")).find("\nmtllib shape.mtl\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.file("my shapes/shape.mtl")));
}

}  // namespace
