// orbiform-export: turns a "sphere.vo" into a POV-Ray scene or a mesh.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "export/export_format.h"
#include "export/mesh_format.h"
#include "export/mesh_formats.h"
#include "export/pov_scene.h"
#include "export/vo_reader.h"

namespace {

// The formats, by OUTPUT's extension in any case.
struct output_format {
  const char* extension;  // lower case, with its dot
  export_function write;
};

// format_of takes the first row that matches, and the error for an unknown ending lists the rows
// in this order, so a new row takes part in both at once. USAGE spells the endings out separately
// and has to be kept in step by hand.
const output_format FORMATS[] = {
    {".pov", write_pov},  {".obj", export_obj}, {".glb", export_glb},
    {".stl", export_stl}, {".ply", export_ply}, {".html", export_html},
};

const char USAGE[] =
    "usage: orbiform-export [OPTION]... INPUT OUTPUT\n"
    "  Reads INPUT, a sphere.vo of either dialect, and writes OUTPUT by the end of\n"
    "  its name, in any case: .pov (POV-Ray scene), .obj (Wavefront OBJ, and its\n"
    "  materials in a .mtl beside it), .glb (glTF 2.0 binary, y up), .stl (binary\n"
    "  STL, z up), .ply (binary PLY, z up) or .html (a page that shows the shape\n"
    "  in a browser, with nothing to install).\n"
    "  --resolution=N  segments around each sphere and cone in a mesh, 3 to 256\n"
    "                  (default 24)\n"
    "  --scale=F       units of a mesh per unit of INPUT (default 1), for example\n"
    "                  millimetres for a slicer\n"
    "  --keep-duplicates\n"
    "                  a mesh solid for every record: without it, records repeated\n"
    "                  exactly become one solid\n"
    "  --instances     a .glb's spheres and cylinders as instances of one unit\n"
    "                  sphere and cylinder (EXT_mesh_gpu_instancing): far smaller,\n"
    "                  for clients that read the extension, such as three.js\n"
    "  --no-camera     a .pov of declarations only, for #include in a scene of one's\n"
    "                  own: object { Orbiform_Shape }\n"
    "  --help          this text\n"
    "  --version       the version\n";

// Ends with status 2, where a failure to read or write ends with 1. Since it never returns, the
// parsers and main carry on after a call without a check of their own.
[[noreturn]] void usage_error(const std::string& why) {
  std::fprintf(stderr, "orbiform-export: %s\n%s", why.c_str(), USAGE);
  std::exit(2);
}

const output_format* format_of(const std::string& output) {
  // The last dot of the whole path counts, directories included: "a.b.GLB" gives ".glb", while
  // "out.d/mesh" gives ".d/mesh", which matches no row and ends in nullptr.
  const size_t dot = output.rfind('.');
  if (dot == std::string::npos) return nullptr;
  std::string extension = output.substr(dot);
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // a byte beyond ASCII, hence the cast first.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const output_format& format : FORMATS) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

double parse_scale(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  // "2.5mm" stops at the m and fails the end test, and "1e999" sets errno. Written as !(value >
  // 0), the test also turns away NaN, which value <= 0 would let through; "inf" parses without an
  // error and needs isfinite.
  if (*text == '\0' || *end != '\0' || errno != 0 || !(value > 0) || !std::isfinite(value)) {
    usage_error("--scale takes a number above 0");
  }
  return value;
}

int parse_resolution(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // The whole word must be digits, so "24.5" fails at its dot. The range is checked while the
  // value is still a long, so the narrowing to int below cannot change it.
  if (*text == '\0' || *end != '\0' || errno != 0 || value < 3 || value > 256) {
    usage_error("--resolution takes a whole number from 3 to 256");
  }
  return int(value);
}

// Whether INPUT can be read at all, before anything is written: a directory
// opens, but its first read fails.
bool input_readable(const std::string& input) {
  // Cleared so that main can tell a failure that set no reason, for which it reports EIO.
  errno = 0;
  std::FILE* file = std::fopen(input.c_str(), "rb");
  if (file == nullptr) return false;
  char byte;
  // An empty file gives no byte but no error either, so it counts as readable here and is left for
  // the reader to judge.
  const bool readable = std::fread(&byte, 1, 1, file) == 1 || !std::ferror(file);
  // std::fclose may change errno, and main reads it after this function returns, so the reason is
  // carried across the close.
  const int reason = errno;
  std::fclose(file);
  errno = reason;
  return readable;
}

// Moves a finished output over its place; unlike std::rename, this replaces an
// existing file on Windows too. On failure, why holds the reason.
bool move_into_place(const std::string& from, const std::string& to, std::string& why) {
  std::error_code not_moved;
  std::filesystem::rename(from, to, not_moved);
  if (not_moved) why = not_moved.message();
  return !not_moved;
}

// Writes an OBJ's materials to path, whole or not at all; on failure, why holds
// the reason.
bool write_materials(const std::string& path, std::string& why) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  bool written;
  {
    // The inner scope destroys the buffer while the file is still open; closing first would leave
    // it holding a dead FILE.
    output_buffer out(file, nullptr);
    write_mtl(out);
    written = out.flush();
    if (!written) why = std::strerror(out.error());
  }
  // The close comes first in the condition so that it happens in every case. It can be the first
  // call to report a full disk, but an earlier reason in why is kept.
  if (std::fclose(file) != 0 && written) {
    written = false;
    why = std::strerror(errno);
  }
  if (written) written = move_into_place(partial, path, why);
  if (!written) std::remove(partial.c_str());
  return written;
}

int cannot_read(const std::string& input, const char* reason) {
  std::fprintf(stderr, "orbiform-export: cannot read %s: %s\n", input.c_str(), reason);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // Past a file-size limit a write fails and is reported, instead of a signal
  // ending the export without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  export_options options;
  std::string input, output;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // A word is a file name after "--", when it doesn't start with a dash, or when it is a lone
    // "-". So "-- -a.vo b.obj" reads a file named "-a.vo".
    if (options_end || word.size() < 2 || word[0] != '-') {
      if (input.empty()) {
        input = word;
      } else if (output.empty()) {
        output = word;
      } else {
        usage_error("too many arguments: " + word);
      }
    } else if (word == "--") {
      options_end = true;
    } else if (word == "--help" || word == "-h") {
      // Words are handled from left to right, so --help answers at once, but a bad option before
      // it ends in the usage error first.
      std::fputs(USAGE, stdout);
      return 0;
    } else if (word == "--version") {
      std::printf("orbiform-export %s\n", ORBIFORM_VERSION);
      return 0;
    } else if (word == "--resolution") {
      if (i + 1 == argc) usage_error("--resolution needs a number");
      options.resolution = parse_resolution(argv[++i]);
    } else if (word.compare(0, 13, "--resolution=") == 0) {
      // 13 is the length of "--resolution=", so the number starts right after the equals sign;
      // with nothing there, parse_resolution refuses the empty text.
      options.resolution = parse_resolution(argv[i] + 13);
    } else if (word == "--scale") {
      if (i + 1 == argc) usage_error("--scale needs a number");
      options.scale = parse_scale(argv[++i]);
    } else if (word.compare(0, 8, "--scale=") == 0) {
      options.scale = parse_scale(argv[i] + 8);
    } else if (word == "--keep-duplicates") {
      options.keep_duplicates = true;
    } else if (word == "--instances") {
      options.instances = true;
    } else if (word == "--no-camera") {
      options.camera = false;
    } else {
      usage_error("unknown option " + word);
    }
  }
  // OUTPUT is filled only once INPUT is, so this one test covers both.
  if (output.empty()) usage_error("an INPUT and an OUTPUT file are needed");
  const output_format* format = format_of(output);
  if (format == nullptr) {
    std::string known;
    for (const output_format& f : FORMATS) known += std::string(known.empty() ? "" : " or ") + f.extension;
    usage_error("OUTPUT must end in " + known);
  }
  if (options.instances && format->write != export_glb) usage_error("--instances is for a .glb OUTPUT");
  if (!input_readable(input)) return cannot_read(input, std::strerror(errno != 0 ? errno : EIO));
  // An OBJ's materials: a .mtl of the same name beside it.
  std::string materials;
  if (format->write == export_obj) {
    // format_of has already found a dot, so rfind succeeds. "out/ball.obj" gives "out/ball.mtl"
    // here, while the OBJ refers to plain "ball.mtl", which holds wherever the two are moved
    // together.
    materials = output.substr(0, output.rfind('.')) + ".mtl";
    const size_t slash = materials.find_last_of('/');
    options.material_library = slash == std::string::npos ? materials : materials.substr(slash + 1);
  }

  // The output appears whole or not at all: it is written beside its place and
  // moved there when complete.
  const std::string partial = output + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", partial.c_str(), std::strerror(errno));
    return 1;
  }
  export_result result;
  // Two separate outcomes: read means the export returned without throwing, written that its bytes
  // reached the file. Both must hold before anything is moved into place.
  bool read = false, written = false;
  int reason = 0;
  {
    output_buffer out(file, nullptr);
    try {
      result = format->write(vo_source{input.c_str(), {}}, out, options);
      read = true;
    } catch (const vo_error& error) {
      std::fprintf(stderr, "orbiform-export: %s:%zu: %s\n", input.c_str(), error.line(), error.what());
    } catch (const input_error& error) {
      cannot_read(input, error.what());
    } catch (const mesh_error& error) {
      std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", output.c_str(), error.what());
    }
    written = out.flush();
    reason = out.error();
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    reason = errno;
  }
  std::string why = std::strerror(reason);
  // The materials go into place before the OBJ, so a failure here leaves an earlier OUTPUT as it
  // was.
  if (read && written && !materials.empty() && !write_materials(materials, why)) {
    std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", materials.c_str(), why.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  if (read && written) written = move_into_place(partial, output, why);
  if (!read || !written) {
    // When read is false, a handler above has already printed the reason, so only a failed write
    // is reported here.
    if (read) std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", output.c_str(), why.c_str());
    std::remove(partial.c_str());
    return 1;
  }
  std::printf("orbiform-export: wrote %s: %s", output.c_str(), result.summary.c_str());
  if (result.left_out != 0) std::printf(" (%lld without volume left out)", result.left_out);
  std::printf("\n");
  return 0;
}
