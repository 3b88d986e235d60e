// orbiform-export: turns a "sphere.vo" into a POV-Ray scene or a Wavefront OBJ mesh.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "export/obj_mesh.h"
#include "export/pov_scene.h"
#include "export/vo_file.h"

namespace {

const char USAGE[] =
    "usage: orbiform-export [--resolution N] INPUT OUTPUT\n"
    "  Reads INPUT, a sphere.vo of either dialect, and writes OUTPUT as a POV-Ray\n"
    "  scene (OUTPUT ending in .pov) or a Wavefront OBJ mesh (ending in .obj).\n"
    "  --resolution N  segments around each sphere and cone in the mesh, 3 to 256\n"
    "                  (default 24)\n";

[[noreturn]] void usage_error(const char* why) {
  std::fprintf(stderr, "orbiform-export: %s\n%s", why, USAGE);
  std::exit(2);
}

bool ends_with(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int resolution = 24;
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (word == "--resolution") {
      if (i + 1 == argc) usage_error("--resolution needs a number");
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 3 || value > 256)
        usage_error("--resolution takes a whole number from 3 to 256");
      resolution = int(value);
    } else if (input.empty()) {
      input = word;
    } else if (output.empty()) {
      output = word;
    } else {
      usage_error("too many arguments");
    }
  }
  if (output.empty()) usage_error("an INPUT and an OUTPUT file are needed");
  const bool pov = ends_with(output, ".pov");
  if (!pov && !ends_with(output, ".obj")) usage_error("OUTPUT must end in .pov or .obj");

  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orbiform-export: cannot read %s: %s\n", input.c_str(), std::strerror(errno));
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vo_file file;
  try {
    file = read_vo(bytes);
  } catch (const vo_error& error) {
    std::fprintf(stderr, "orbiform-export: %s:%zu: %s\n", input.c_str(), error.line(), error.what());
    return 1;
  }

  // The output appears whole or not at all: it is written beside its place and
  // moved there when complete.
  const std::string partial = output + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", partial.c_str(), std::strerror(errno));
    return 1;
  }
  char summary[120];
  size_t left_out = 0;
  if (pov) {
    const pov_counts counts = write_pov(file, out);
    std::snprintf(summary, sizeof summary, "%zu spheres, %zu cones, %zu polygons", counts.spheres,
                  counts.cones, counts.polygons);
    left_out = counts.skipped;
  } else {
    const mesh_counts counts = write_obj(file, out, resolution);
    std::snprintf(summary, sizeof summary, "%zu vertices, %zu faces", counts.vertices, counts.faces);
    left_out = counts.skipped;
  }
  out.close();
  // Unlike std::rename, this replaces an existing output on Windows too.
  std::error_code not_moved;
  if (out) std::filesystem::rename(partial, output, not_moved);
  if (!out || not_moved) {
    const std::string reason = not_moved ? not_moved.message() : std::strerror(errno);
    std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", output.c_str(), reason.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  std::printf("orbiform-export: wrote %s: %s", output.c_str(), summary);
  if (left_out != 0) std::printf(" (%zu without volume left out)", left_out);
  std::printf("\n");
  return 0;
}
