// orbiform-export end to end: its arguments and failures, and its output read by
// real programs: POV-Ray renders every scene, assimp loads every mesh.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tool_run.h"

namespace {

struct command_result {
  int status;
  std::string output;  // standard output and standard error
};

command_result run_command(const std::string& command) {
  command_result result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool have(const char* program) { return run_command(std::string("command -v ") + program).status == 0; }

command_result export_file(const std::string& input, const std::string& output,
                           const std::string& extra = "") {
  return run_command(program_command(EXPORT_BIN) + " " + extra + " '" + input + "' '" + output + "'");
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Small runs of every shape and look, in both dialects.
struct shape_run {
  const char* name;
  const char* input;
  std::vector<std::string> options;
};

const shape_run SHAPES[] = {
    {"spheres_smooth", "s6\n6\n0.8\n10\n0 0 0\nS", {}},
    {"spheres_beaded", "s6\n6\n0.8\n10\n1 2 3\nB", {}},
    {"grids_bars", "g6\n4\n0.5\n0.2\n10\n0 0 0\nG", {}},
    {"grids_plates", "g6\n4\n0.5\n0.2\n10\n0 0 0\nP", {}},
    {"spirals_smooth", "pf2\n10\n0.5\n1.5\n0.5\n10\n0 0 0\nS", {}},
    {"spheres_ctds", "s6\n6\n0.8\n10\n0 0 0\n3\n", {"-CT"}},
};

TEST(ExportTest, WrongArgumentsGiveTheUsageAndStatusTwo) {
  for (const char* arguments : {"", "only-one", "a.vo b.png", "a.vo b.pov c.pov", "--resolution 2 a.vo b.obj",
                                "--resolution x a.vo b.obj"}) {
    const command_result result = run_command(program_command(EXPORT_BIN) + " " + arguments);
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_NE(result.output.find("usage: orbiform-export"), std::string::npos) << arguments;
  }
}

TEST(ExportTest, AMalformedInputWritesNoOutput) {
  scratch_dir dir;
  std::string file = golden("grids_plates_2x2.vo");
  file.resize(file.size() / 2);  // cut in the middle of a record
  write_file(dir.file("cut.vo"), file);
  for (const char* output : {"cut.pov", "cut.obj"}) {
    const command_result result = export_file(dir.file("cut.vo"), dir.file(output));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("cut.vo:"), std::string::npos) << result.output;
    EXPECT_FALSE(exists(dir.file(output)));
    EXPECT_FALSE(exists(dir.file(output) + ".partial"));
  }
  EXPECT_EQ(export_file(dir.file("missing.vo"), dir.file("x.pov")).status, 1);
}

TEST(ExportTest, PovRayRendersTheSceneOfEveryShape) {
  if (!have("povray")) GTEST_SKIP() << "povray is not installed (Debian: povray)";
  for (const shape_run& shape : SHAPES) {
    scratch_dir dir;
    const tool_result made = run_tool_in(dir, shape.input, shape.options);
    ASSERT_EQ(made.status, 0) << shape.name;
    const command_result exported = export_file(dir.file("sphere.vo"), dir.file("scene.pov"));
    ASSERT_EQ(exported.status, 0) << shape.name << ": " << exported.output;
    const command_result rendered =
        run_command("cd '" + dir.path() + "' && povray -D +Iscene.pov +Oscene.png +W64 +H48");
    EXPECT_EQ(rendered.status, 0) << shape.name << ": " << rendered.output;
    EXPECT_EQ(rendered.output.find("Parse Error"), std::string::npos)
        << shape.name << ": " << rendered.output;
    EXPECT_EQ(rendered.output.find("Possible Parse Error"), std::string::npos) << shape.name;
    const std::string png = read_file(dir.file("scene.png"));
    EXPECT_TRUE(png.size() > 8 && png.compare(1, 3, "PNG") == 0) << shape.name << ": no picture";
  }
}

// The number after label in assimp's report.
long count_in(const std::string& report, const std::string& label) {
  const size_t at = report.find("\n" + label);
  return at == std::string::npos ? -1 : std::atol(report.c_str() + report.find_first_of("0123456789", at));
}

TEST(ExportTest, AssimpLoadsTheMeshOfEveryShapeWithTheCountsWritten) {
  if (!have("assimp")) GTEST_SKIP() << "assimp is not installed (Debian: assimp-utils)";
  for (const shape_run& shape : SHAPES) {
    scratch_dir dir;
    ASSERT_EQ(run_tool_in(dir, shape.input, shape.options).status, 0) << shape.name;
    const command_result exported =
        export_file(dir.file("sphere.vo"), dir.file("mesh.obj"), "--resolution 12");
    ASSERT_EQ(exported.status, 0) << shape.name << ": " << exported.output;
    long vertices = 0, faces = 0;
    ASSERT_EQ(
        std::sscanf(exported.output.c_str() + exported.output.find(": ", exported.output.find("mesh.obj")),
                    ": %ld vertices, %ld faces", &vertices, &faces),
        2)
        << exported.output;
    // Read raw, every face is a triangle of its own three vertices.
    const command_result raw = run_command("assimp info '" + dir.file("mesh.obj") + "' --raw");
    ASSERT_EQ(raw.status, 0) << raw.output;
    EXPECT_EQ(count_in(raw.output, "Faces:"), faces) << shape.name;
    EXPECT_EQ(count_in(raw.output, "Vertices:"), 3 * faces) << shape.name;
    EXPECT_NE(raw.output.find("Primitive Types:    triangles"), std::string::npos) << shape.name;
  }
}

TEST(ExportTest, AssimpFindsEveryVertexOfAMeshWithNoSharedPoints) {
  if (!have("assimp")) GTEST_SKIP() << "assimp is not installed (Debian: assimp-utils)";
  scratch_dir dir;
  // The beads of a spiral lie apart, so no two vertices of the mesh coincide and
  // assimp, joining identical vertices, must find exactly those written.
  ASSERT_EQ(run_tool_in(dir, "pf1\n4\n1\n2\n1\n10\n0 0 0\nB").status, 0);
  const command_result exported = export_file(dir.file("sphere.vo"), dir.file("beads.obj"));
  EXPECT_NE(exported.output.find("1330 vertices, 2640 faces"), std::string::npos) << exported.output;
  const command_result joined = run_command("assimp info '" + dir.file("beads.obj") + "'");
  EXPECT_EQ(count_in(joined.output, "Vertices:"), 1330);
  EXPECT_EQ(count_in(joined.output, "Faces:"), 2640);
  EXPECT_NE(joined.output.find("(spheres)"), std::string::npos);
}

}  // namespace
