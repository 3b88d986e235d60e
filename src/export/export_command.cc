// orbiform-export's command line: the options, the input opened once, and the
// outputs committed whole.
#include "export/export_command.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "export/files/file_system.h"
#include "export/files/pending_output.h"
#include "export/formats/mesh_formats.h"
#include "export/formats/pov_scene.h"
#include "export/mesh/export_format.h"
#include "export/mesh/mesh_format.h"
#include "export/read/vo_reader.h"

namespace {

// The formats, by OUTPUT's extension in any case.
struct output_format {
  const char* extension;  // lower case, with its dot
  export_function write;
};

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
    "  --merge-memory=MIB\n"
    "                  memory for finding repeated records (default 512); past it,\n"
    "                  further records are written unmerged\n"
    "  -               as INPUT: the standard input\n"
    "  --no-camera     a .pov of declarations only, for #include in a scene of one's\n"
    "                  own: object { Orbiform_Shape }\n"
    "  --help          this text\n"
    "  --version       the version\n";

// A command line that cannot be run: the reason, then the usage, and status 2.
struct usage_failure {
  std::string why;
};

[[noreturn]] void usage_error(const std::string& why) { throw usage_failure{why}; }

const output_format* format_of(const std::string& output) {
  const size_t dot = output.rfind('.');
  if (dot == std::string::npos) return nullptr;
  std::string extension = output.substr(dot);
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
  if (*text == '\0' || *end != '\0' || errno != 0 || !(value > 0) || !std::isfinite(value)) {
    usage_error("--scale takes a number above 0");
  }
  return value;
}

// Mebibytes, as a count of bytes.
uint64_t parse_merge_memory(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (!std::isdigit(static_cast<unsigned char>(*text)) || *end != '\0' || errno != 0 ||
      value > (1ull << 40)) {
    usage_error("--merge-memory takes a whole number of MiB from 0 to 1099511627776");
  }
  return uint64_t(value) << 20;
}

int parse_resolution(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || value < 3 || value > 256) {
    usage_error("--resolution takes a whole number from 3 to 256");
  }
  return int(value);
}

// Closes a file whose buffer has handed on everything (written) or failed with
// buffer_error; false with why the first failure, of the writes or of the close.
bool close_written(pending_output& file, bool written, int buffer_error, std::string& why) {
  if (!written) why = std::strerror(buffer_error);
  std::string close_why;
  if (!file.close(close_why) && written) {
    why = close_why;
    return false;
  }
  return written;
}

// Writes an OBJ's materials to their own temporary file; on failure, why holds
// the reason.
bool write_materials(pending_output& materials, std::string& why) {
  if (!materials.create(why)) return false;
  bool written;
  int buffer_error;
  {
    output_buffer out(materials.file(), nullptr);  // gone before the file closes
    write_mtl(out);
    written = out.flush();
    buffer_error = out.error();
  }
  return close_written(materials, written, buffer_error, why);
}

// INPUT's stream, closed when the export is done, but for the standard input.
struct input_closer {
  void operator()(std::FILE* file) const {
    if (file != stdin) std::fclose(file);
  }
};

int cannot_read(const std::string& input, const char* reason) {
  std::fprintf(stderr, "orbiform-export: cannot read %s: %s\n", input.c_str(), reason);
  return 1;
}

// The directory that will hold path.
std::string directory_of(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

int cannot_write(const std::string& output, const std::string& why) {
  std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", output.c_str(), why.c_str());
  return 1;
}

// Reads input, writes output (and an OBJ's materials) whole or not at all.
int export_file(const std::string& input, const std::string& output, const output_format& format,
                export_options& options) {
  std::string why;
  const std::unique_ptr<std::FILE, input_closer> input_file(open_input(input, why));
  std::FILE* const in = input_file.get();
  if (in == nullptr) return cannot_read(input, why.c_str());
  options.output_name = output;
  // An OBJ's materials: a .mtl of the same name beside it.
  std::string materials;
  if (format.write == export_obj) {
    materials = output.substr(0, output.rfind('.')) + ".mtl";
    const size_t slash = materials.find_last_of('/');
    options.material_library = slash == std::string::npos ? materials : materials.substr(slash + 1);
  }
  for (const std::string& written : {output, materials}) {
    if (!written.empty() && same_file(in, written)) {
      std::fprintf(stderr, "orbiform-export: %s is the input itself, which is never written\n",
                   written.c_str());
      return 2;
    }
  }
  uint64_t room;
  if (free_bytes(directory_of(output), room)) options.room = room;

  pending_output out_file(output, 0);
  if (!out_file.create(why)) return cannot_write(output, why);
  export_result result;
  bool read = false, written = false;
  int buffer_error = 0;
  {
    output_buffer out(out_file.file(), nullptr);
    try {
      result = format.write(vo_source(in, is_regular_file(in), input == "-" ? "" : input), out, options);
      read = true;
    } catch (const vo_error& error) {
      std::fprintf(stderr, "orbiform-export: %s:%zu: %s\n", input.c_str(), error.line(), error.what());
    } catch (const input_error& error) {
      cannot_read(input, error.what());
    } catch (const mesh_error& error) {
      cannot_write(output, error.what());
    }
    written = out.flush();
    buffer_error = out.error();
  }
  written = close_written(out_file, written, buffer_error, why);
  if (!read) return 1;
  if (!written) return cannot_write(output, why);
  pending_output materials_file(materials, 1);
  if (!materials.empty() && !write_materials(materials_file, why)) return cannot_write(materials, why);
  // The materials move only once their OBJ is in place.
  defer_signals();
  const bool committed = out_file.commit(why);
  const bool materials_committed = !committed || materials.empty() || materials_file.commit(why);
  out_file.release();
  materials_file.release();
  allow_signals();
  if (!committed) return cannot_write(output, why);
  if (!materials_committed) return cannot_write(materials, why);
  std::printf("orbiform-export: wrote %s: %s", output.c_str(), result.summary.c_str());
  if (result.left_out != 0) std::printf(" (%lld without volume left out)", result.left_out);
  std::printf("\n");
  return 0;
}

int parse_and_export(int argc, char** argv) {
  export_options options;
  std::string input, output;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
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
      std::fputs(USAGE, stdout);
      return 0;
    } else if (word == "--version") {
      std::printf("orbiform-export %s\n", ORBIFORM_VERSION);
      return 0;
    } else if (word == "--resolution") {
      if (i + 1 == argc) usage_error("--resolution needs a number");
      options.resolution = parse_resolution(argv[++i]);
    } else if (word.compare(0, 13, "--resolution=") == 0) {
      options.resolution = parse_resolution(argv[i] + 13);
    } else if (word == "--scale") {
      if (i + 1 == argc) usage_error("--scale needs a number");
      options.scale = parse_scale(argv[++i]);
    } else if (word.compare(0, 8, "--scale=") == 0) {
      options.scale = parse_scale(argv[i] + 8);
    } else if (word == "--merge-memory") {
      if (i + 1 == argc) usage_error("--merge-memory needs a number");
      options.merge_bytes = parse_merge_memory(argv[++i]);
    } else if (word.compare(0, 15, "--merge-memory=") == 0) {
      options.merge_bytes = parse_merge_memory(argv[i] + 15);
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
  if (output.empty()) usage_error("an INPUT and an OUTPUT file are needed");
  const output_format* format = format_of(output);
  if (format == nullptr) {
    std::string known;
    for (const output_format& f : FORMATS) known += std::string(known.empty() ? "" : " or ") + f.extension;
    usage_error("OUTPUT must end in " + known);
  }
  if (options.instances && format->write != export_glb) usage_error("--instances is for a .glb OUTPUT");
  try {
    return export_file(input, output, *format, options);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "orbiform-export: out of memory\n");
  } catch (const std::system_error& error) {
    // Only the meshing and writing threads make system errors of their own.
    std::fprintf(stderr, "orbiform-export: cannot start a thread: %s\n", error.code().message().c_str());
  }
  return 1;
}

}  // namespace

int export_command(int argc, char** argv) {
  try {
    return parse_and_export(argc, argv);
  } catch (const usage_failure& failure) {
    std::fprintf(stderr, "orbiform-export: %s\n%s", failure.why.c_str(), USAGE);
    return 2;
  }
}
