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
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "export/files/file_name.h"
#include "export/files/file_system.h"
#include "export/files/pending_output.h"
#include "export/files/progress_line.h"
#include "export/formats/format_table.h"
#include "export/formats/mesh_outputs.h"
#include "export/mesh/export_function.h"
#include "export/mesh/mesh_writer.h"
#include "export/read/vo_reader.h"

namespace {

// The options, below the formats' paragraph that the table makes.
const char OPTIONS_USAGE[] =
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
    "  -q, --quiet     no progress line at a terminal, only the summary\n"
    "  -h, --help      this text\n"
    "  --version       the version\n";

// Words laid out in lines of at most width characters, each after indent.
std::string wrapped(const std::string& text, const std::string& indent, size_t width) {
  std::string lines, line;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      lines += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    from = to + 1;
  }
  return line.empty() ? lines : lines + indent + line + "\n";
}

// A command line that cannot be run: the reason and where help is, status 2.
struct usage_failure {
  std::string why;
};

// Throwing instead of exiting lets export_command turn the failure into a returned status, so a
// caller that runs many command lines in one process survives it.
[[noreturn]] void usage_error(const std::string& why) { throw usage_failure{why}; }

const output_format* format_of(const std::string& output) {
  const size_t dot = output.rfind('.');
  if (dot == std::string::npos) return nullptr;
  std::string extension = output.substr(dot);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const output_format& format : OUTPUT_FORMATS) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

double parse_scale(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  // The test is !(value > 0) and not value <= 0 so that "nan" is refused too. "inf" parses without
  // setting errno and is caught by isfinite; trailing text as in "2mm" leaves end short of the
  // terminator.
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
  // A digit must come first because strtoull also takes a minus sign and wraps, turning "-1" into
  // a huge value. The bound of 2^40 keeps the shift below within 64 bits: the largest result is
  // 2^60, and 512 gives 536870912.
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
  // The range is checked on the long, so the conversion to int below cannot lose anything.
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
  // close comes first in the condition so that the file is closed even after a failed write; its
  // reason is used only when the writes themselves went well.
  if (!file.close(close_why) && written) {
    why = close_why;
    return false;
  }
  return written;
}

// Writes the file beside an output (an OBJ's materials) to its own temporary
// file; on failure, why holds the reason.
bool write_materials(pending_output& materials, const companion_file& companion, std::string& why) {
  if (!materials.create(why)) return false;
  bool written;
  int buffer_error;
  {
    output_buffer out(materials.file(), nullptr);  // gone before the file closes
    companion.write(out);
    written = out.flush();
    buffer_error = out.error();
  }
  return close_written(materials, written, buffer_error, why);
}

// INPUT's stream, closed when the export is done, but for the standard input.
struct input_closer {
  // A unique_ptr does not call its deleter for a null pointer, so a failed open needs no test
  // here.
  void operator()(std::FILE* file) const {
    if (file != stdin) std::fclose(file);
  }
};

// Returns the exit status so that a caller can report and leave in one statement. The handler in
// export_file drops it and lets its read flag decide.
int cannot_read(const std::string& input, const char* reason) {
  std::fprintf(stderr, "orbiform-export: cannot read %s: %s\n", input.c_str(), reason);
  return 1;
}

// The directory that will hold path.
std::string directory_of(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  // A bare name such as "ball.pov" has no parent path and lies in the working directory.
  return parent.empty() ? "." : parent;
}

int cannot_write(const std::string& output, const std::string& why) {
  std::fprintf(stderr, "orbiform-export: cannot write %s: %s\n", output.c_str(), why.c_str());
  return 1;
}

// The writer's summary with the records left out joined to it, as one sentence:
// in its last parentheses where it has them, after a semicolon otherwise.
std::string summary_sentence(const export_result& result) {
  std::string summary = result.summary;
  if (result.left_out == 0) return summary;
  const bool closed = !summary.empty() && summary.back() == ')';
  if (closed) summary.pop_back();
  const size_t group = closed ? summary.rfind('(') : 0;
  const bool joined = summary.find(';', group == std::string::npos ? 0 : group) != std::string::npos;
  summary += (joined ? ", " : "; ") + std::to_string(result.left_out) + " without volume left out";
  return closed ? summary + ")" : summary;
}

// Reads input, writes output (and an OBJ's materials) whole or not at all.
int export_file(const std::string& input, const std::string& output, const output_format& format,
                export_options& options, bool show_progress) {
  std::string why;
  const std::unique_ptr<std::FILE, input_closer> input_file(open_input(input, why));
  std::FILE* const in = input_file.get();
  if (in == nullptr) return cannot_read(input, why.c_str());
  options.output_name = output;
  // The file beside it (an OBJ's materials), of the same name.
  std::string materials;
  if (format.companion != nullptr) {
    materials = output.substr(0, output.rfind('.')) + format.companion->extension;
    options.material_library = file_name(materials, "");
    if (const std::string problem = format.companion->name_problem(options.material_library);
        !problem.empty()) {
      std::fprintf(stderr, "orbiform-export: %s\n", problem.c_str());
      return 2;
    }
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
      // Gone, its line erased, before anything else is said.
      std::unique_ptr<progress_line> progress;
      if (show_progress) progress = std::make_unique<progress_line>(in, out_file.file());
      result = format.write(vo_source(in, is_regular_file(in), input == "-" ? "" : input), out, options);
      read = true;
    } catch (const vo_error& error) {
      std::fprintf(stderr, "orbiform-export: %s:%zu: %s\n", input.c_str(), error.line(), error.what());
    } catch (const input_changed&) {
      std::fprintf(stderr, "orbiform-export: %s changed while it was read\n", input.c_str());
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
  if (!materials.empty() && !write_materials(materials_file, *format.companion, why)) {
    return cannot_write(materials, why);
  }
  // Both files of an OBJ or neither: the materials move only once their OBJ is
  // in place, which moves back where they cannot.
  std::string failed = output, kept_as;
  defer_signals();
  const bool committed =
      materials.empty() ? out_file.commit(why) : commit_pair(out_file, materials_file, failed, why, kept_as);
  out_file.release();
  materials_file.release();
  if (committed) outputs_in_place();
  allow_signals();
  if (!committed) {
    cannot_write(failed, why);
    if (!kept_as.empty()) {
      std::fprintf(stderr, "orbiform-export: the earlier %s could not be put back; it is %s\n",
                   output.c_str(), kept_as.c_str());
    }
    return 1;
  }
  std::printf("orbiform-export: wrote %s: %s\n", output.c_str(), summary_sentence(result).c_str());
  return 0;
}

// An option given, and the formats it acts on.
struct used_option {
  std::string name;
  unsigned use;
};

// The formats that read an option of this use, for a message: ".obj, .glb or .ply".
std::string formats_using(unsigned use) {
  std::string names, last;
  for (const output_format& format : OUTPUT_FORMATS) {
    if ((format.uses & use) == 0) continue;
    if (!last.empty()) names += std::string(names.empty() ? "" : ", ") + last;
    last = format.extension;
  }
  return names.empty() ? last : names + " or " + last;
}

// A scale whose meshes keep usable 32-bit floats.
void check_scale_range(double scale) {
  if (scale < LEAST_SCALE || scale > MOST_SCALE) {
    usage_error("--scale takes a number from 1e-15 to 1e15, where a mesh's 32-bit floats hold the shape");
  }
}

int parse_and_export(int argc, char** argv) {
  export_options options;
  std::string input, output;
  std::vector<used_option> used;
  bool options_end = false, quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // The value of the option name, as "name=VALUE" or "name VALUE"; null when
    // word is not that option.
    const auto value_of = [&](const char* name) -> const char* {
      const size_t length = std::strlen(name);
      if (word.compare(0, length, name) != 0) return nullptr;
      if (word.size() > length && word[length] == '=') return argv[i] + length + 1;
      if (word.size() > length) return nullptr;
      if (i + 1 == argc) usage_error(std::string(name) + " needs a number");
      return argv[++i];
    };
    const char* value = nullptr;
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
      std::fputs(export_usage().c_str(), stdout);
      return 0;
    } else if (word == "--version") {
      std::printf("orbiform-export %s\n", ORBIFORM_VERSION);
      return 0;
    } else if ((value = value_of("--resolution")) != nullptr) {
      options.resolution = parse_resolution(value);
      used.push_back({"--resolution", MESH});
    } else if ((value = value_of("--scale")) != nullptr) {
      options.scale = parse_scale(value);
      used.push_back({"--scale", MESH});
    } else if ((value = value_of("--merge-memory")) != nullptr) {
      options.merge_bytes = parse_merge_memory(value);
      used.push_back({"--merge-memory", MESH});
    } else if (word == "--keep-duplicates") {
      options.keep_duplicates = true;
      used.push_back({word, MESH});
    } else if (word == "--instances") {
      options.instances = true;
      used.push_back({word, INSTANCES});
    } else if (word == "--no-camera") {
      options.camera = false;
      used.push_back({word, CAMERA});
    } else if (word == "--quiet" || word == "-q") {
      quiet = true;
    } else {
      usage_error("unknown option " + word);
    }
  }
  check_scale_range(options.scale);
  if (output.empty()) usage_error("an INPUT and an OUTPUT file are needed");
  const output_format* format = format_of(output);
  if (format == nullptr) {
    std::string known;
    for (const output_format& f : OUTPUT_FORMATS)
      known += std::string(known.empty() ? "" : " or ") + f.extension;
    usage_error("OUTPUT must end in " + known);
  }
  for (const used_option& option : used) {
    if ((format->uses & option.use) == 0)
      usage_error(option.name + " is for a " + formats_using(option.use) + " OUTPUT");
  }
  try {
    return export_file(input, output, *format, options, !quiet);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "orbiform-export: out of memory\n");
  } catch (const std::system_error& error) {
    // Only the meshing and writing threads make system errors of their own.
    std::fprintf(stderr, "orbiform-export: cannot start a thread: %s\n", error.code().message().c_str());
  }
  return 1;
}

// What went to standard output, checked: an answer or a summary that cannot be
// written is a failure of its own, the outputs kept.
int with_output_checked(int status) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return status;
  const int error = !flushed && errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  std::fprintf(stderr, "orbiform-export: cannot write to standard output: %s\n", std::strerror(error));
  return status == 0 ? 1 : status;
}

}  // namespace

std::string export_usage() {
  std::string formats;
  const size_t count = std::size(OUTPUT_FORMATS);
  for (size_t i = 0; i < count; ++i) {
    formats += std::string(i == 0           ? ""
                           : i + 1 == count ? " or "
                                            : ", ") +
               OUTPUT_FORMATS[i].extension + " (" + OUTPUT_FORMATS[i].usage + ")";
  }
  return "usage: orbiform-export [OPTION]... INPUT OUTPUT\n" +
         wrapped(
             "Reads INPUT, a sphere.vo of either dialect, and writes OUTPUT by the end of its name, in any "
             "case: " +
                 formats + ".",
             "  ", 78) +
         OPTIONS_USAGE;
}

int export_command(int argc, char** argv) {
  try {
    return with_output_checked(parse_and_export(argc, argv));
  } catch (const usage_failure& failure) {
    std::fprintf(stderr, "orbiform-export: %s\nTry 'orbiform-export --help' for more information.\n",
                 failure.why.c_str());
    return 2;
  }
}
