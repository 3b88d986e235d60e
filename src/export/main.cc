// orbiform-export: turns a "sphere.vo" into a POV-Ray scene or a Wavefront OBJ mesh.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "export/mesh_export.h"
#include "export/mesh_formats.h"
#include "export/pov_scene.h"
#include "export/vo_file.h"

namespace {

const char USAGE[] =
    "usage: orbiform-export [--resolution N] [--scale F] [--keep-duplicates] INPUT OUTPUT\n"
    "  Reads INPUT, a sphere.vo of either dialect, and writes OUTPUT by the end of\n"
    "  its name: .pov (POV-Ray scene), .obj (Wavefront OBJ and a .mtl beside it),\n"
    "  .glb (glTF 2.0 binary), .stl (binary STL) or .ply (binary PLY).\n"
    "  --resolution N     segments around each sphere and cone in a mesh, 3 to 256\n"
    "                     (default 24)\n"
    "  --scale F          mesh units per unit of INPUT (default 1)\n"
    "  --keep-duplicates  a mesh solid for every record, repeated ones too\n";

[[noreturn]] void usage_error(const char* why) {
  std::fprintf(stderr, "orbiform-export: %s\n%s", why, USAGE);
  std::exit(2);
}

// The end of a name from its last dot, in lower case.
std::string extension_of(const std::string& name) {
  const size_t dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return "";
  std::string extension = name.substr(dot);
  for (char& c : extension) c = char(std::tolower((unsigned char)c));
  return extension;
}

}  // namespace

int main(int argc, char** argv) {
  mesh_options options;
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
      options.resolution = int(value);
    } else if (word == "--scale") {
      if (i + 1 == argc) usage_error("--scale needs a number");
      char* end = nullptr;
      const double value = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(value > 0) || !std::isfinite(value))
        usage_error("--scale takes a number above 0");
      options.scale = value;
    } else if (word == "--keep-duplicates") {
      options.keep_duplicates = true;
    } else if (input.empty()) {
      input = word;
    } else if (output.empty()) {
      output = word;
    } else {
      usage_error("too many arguments");
    }
  }
  if (output.empty()) usage_error("an INPUT and an OUTPUT file are needed");
  const std::string extension = extension_of(output);
  const bool pov = extension == ".pov";
  if (!pov && extension != ".obj" && extension != ".glb" && extension != ".stl" && extension != ".ply")
    usage_error("OUTPUT must end in .pov, .obj, .glb, .stl or .ply");

  // The output appears whole or not at all: it is written beside its place and
  // moved there when complete.
  const std::string partial = output + ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", partial.c_str(), std::strerror(errno));
    return 1;
  }
  char summary[240];
  uint64_t left_out = 0;
  std::string mtl;  // the material library beside an OBJ
  try {
    if (pov) {
      std::ifstream in(input, std::ios::binary);
      if (!in) throw vo_error(0, std::string("cannot read: ") + std::strerror(errno));
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const vo_file file = read_vo(bytes);
      const pov_counts counts = write_pov(file, out);
      std::snprintf(summary, sizeof summary, "%zu spheres, %zu cones, %zu polygons", counts.spheres,
                    counts.cones, counts.polygons);
      left_out = counts.skipped;
    } else {
      std::unique_ptr<mesh_format> format;
      if (extension == ".glb") format = glb_format(out);
      if (extension == ".stl") format = stl_format(out);
      if (extension == ".ply") format = ply_format(out);
      if (extension == ".obj") {
        mtl = output.substr(0, output.size() - 4) + ".mtl";
        const size_t slash = mtl.find_last_of('/');
        format = obj_format(out, slash == std::string::npos ? mtl : mtl.substr(slash + 1));
      }
      const mesh_totals totals = export_mesh(input.c_str(), *format, options);
      int n = std::snprintf(
          summary, sizeof summary, "%llu vertices, %llu faces (%llu spheres, %llu cones, %llu polygons",
          (unsigned long long)totals.vertices(), (unsigned long long)totals.triangles(),
          (unsigned long long)totals.kind[SPHERES].solids, (unsigned long long)totals.kind[CONES].solids,
          (unsigned long long)totals.kind[POLYGONS].solids);
      if (!options.keep_duplicates)
        n += std::snprintf(summary + n, sizeof summary - size_t(n), "; %llu duplicates merged",
                           (unsigned long long)totals.merged);
      std::snprintf(summary + n, sizeof summary - size_t(n), ")");
      left_out = totals.left_out;
    }
  } catch (const vo_error& error) {
    std::fprintf(stderr, "orbiform-export: %s:%zu: %s\n", input.c_str(), error.line(), error.what());
    unlink(partial.c_str());
    return 1;
  } catch (const mesh_error& error) {
    std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", output.c_str(), error.what());
    unlink(partial.c_str());
    return 1;
  }
  out.close();
  if (!mtl.empty()) {
    std::ofstream materials(mtl + ".partial", std::ios::binary | std::ios::trunc);
    write_mtl(materials);
    materials.close();
    if (!materials || std::rename((mtl + ".partial").c_str(), mtl.c_str()) != 0) {
      std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", mtl.c_str(), std::strerror(errno));
      unlink((mtl + ".partial").c_str());
      unlink(partial.c_str());
      return 1;
    }
  }
  if (!out || std::rename(partial.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
    unlink(partial.c_str());
    return 1;
  }
  std::printf("orbiform-export: wrote %s: %s", output.c_str(), summary);
  if (left_out != 0) std::printf(" (%llu without volume left out)", (unsigned long long)left_out);
  std::printf("\n");
  return 0;
}
