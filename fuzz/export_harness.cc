// AFL++ harness over orbiform-export's reading and writing: any bytes either read
// as a whole "sphere.vo", and then export to every format, or are refused with a
// line number. A case whose first line starts with "#!" is a command line
// instead: its words after "#!" are the arguments, the rest of the case is the
// file "in.vo", and the command must end with status 0, 1 or 2 and leave no
// temporary file. Anything else (another exception, a crash, a hang) is a
// finding. Inputs are bounded here: at most 1 MiB, meshes at the lowest
// resolution, files only in the working directory.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_command.h"
#include "export/formats/mesh_outputs.h"
#include "export/formats/pov_scene.h"
#include "export/mesh/mesh_writer.h"
#include "export/read/vo_reader.h"

namespace {

struct counting_sink : record_sink {
  long long records = 0;
  void sphere(const sphere_record&) override { ++records; }
  void cone(const cone_record&) override { ++records; }
  void polygon(const polygon_record&) override { ++records; }
};

void export_both(const std::string& bytes) {
  const vo_source input(bytes);
  counting_sink counted;
  vo_summary summary;
  try {
    summary = input.read(counted);
  } catch (const vo_error& error) {
    if (error.line() == 0) std::abort();
    return;
  }
  if (summary.spheres + summary.cones + summary.polygons != counted.records) std::abort();
  std::string scene, mesh;
  output_buffer scene_out(nullptr, &scene), mesh_out(nullptr, &mesh);
  export_options no_camera;
  no_camera.camera = false;
  const export_result drawn = write_pov(input, scene_out, export_options{});
  const export_result declared = write_pov(input, scene_out, no_camera);
  export_options lowest;
  lowest.resolution = 3;
  export_result meshed;
  try {
    meshed = export_obj(input, mesh_out, lowest);
    // The binary meshes, each of which seeks back into what it wrote.
    for (export_function binary : {export_glb, export_stl, export_ply}) {
      std::string bytes;
      output_buffer binary_out(nullptr, &bytes);
      if (binary(input, binary_out, lowest).summary != meshed.summary) std::abort();
    }
  } catch (const mesh_error&) {
    return;  // coordinates beyond a float's range: refused as a whole
  }
  long long spheres = 0, cones = 0, polygons = 0;
  if (std::sscanf(drawn.summary.c_str(), "%lld spheres, %lld cones, %lld polygons", &spheres, &cones,
                  &polygons) != 3) {
    std::abort();
  }
  if (spheres + cones + polygons + drawn.left_out != counted.records) std::abort();
  if (declared.left_out != drawn.left_out || meshed.left_out != drawn.left_out) std::abort();
  if (scene.find("-0 ") != std::string::npos || scene.find("-0,") != std::string::npos ||
      scene.find("-0>") != std::string::npos || mesh.find(" -0 ") != std::string::npos ||
      mesh.find(" -0\n") != std::string::npos) {
    std::abort();
  }
}

// Runs the command line of the case's first line over the rest as in.vo.
void run_command_line(const std::string& bytes) {
  const size_t line_end = std::min(bytes.find('\n'), bytes.size());
  std::vector<std::string> words = {"orbiform-export"};
  for (size_t at = 2; at < line_end;) {
    const size_t end = std::min(bytes.find(' ', at), line_end);
    if (end > at) {
      std::string word = bytes.substr(at, end - at);
      // Paths stay in the working directory, and meshes small.
      std::replace(word.begin(), word.end(), '/', '_');
      if (word.compare(0, 12, "--resolution") == 0) word = "--resolution=3";
      words.push_back(word);
    }
    at = end + 1;
  }
  {
    std::FILE* file = std::fopen("in.vo", "wb");
    if (file == nullptr) std::abort();
    const std::string rest = line_end < bytes.size() ? bytes.substr(line_end + 1) : "";
    std::fwrite(rest.data(), 1, rest.size(), file);
    std::fclose(file);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const int status = export_command(int(argv.size() - 1), argv.data());
  if (status < 0 || status > 2) std::abort();
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().find(".partial") != std::string::npos) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace

__AFL_FUZZ_INIT();

// AFL++'s persistent mode: many test cases in one process, each in AFL's buffer.
int main() {
  __AFL_INIT();
  const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(10000)) {
    const size_t length = std::min<size_t>(__AFL_FUZZ_TESTCASE_LEN, 1 << 20);
    const std::string bytes(reinterpret_cast<const char*>(buffer), length);
    if (bytes.compare(0, 2, "#!") == 0) {
      run_command_line(bytes);
    } else {
      export_both(bytes);
    }
  }
  return 0;
}
