// Times orbiform-export on large runs of every shape into every format, with the
// time orbiform takes to write the same file as the yardstick: records per
// second, processor time against the tool's, and the peak resident size against
// that of a small file's export. Checks that every record is accounted for.
// Beside each mesh, where assimp is installed, the processor time of assimp
// converting the exporter's own .obj of the same file into the same format.
// Then the meshes' bytes per second against cat's, side by side.
//
// Then the viewer page and the instanced .glb against the plain .glb: export
// time, bytes, and the page's load to its first frame in headless Chromium; and
// the page against the page before it drew by size on the screen: its first
// whole picture and its frames while turning.
//
// Last, the exports with their progress line at a terminal against without.
//
//   export_bench [--repeat N] [--quick] [--meshes] [--viewer] [--progress] [DIRECTORY]
//
// (USAGE below says what each option does.)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "process_timing.h"

namespace {

struct export_format {
  const char* label;
  const char* output;               // the file name, whose extension chooses the format
  std::vector<const char*> option;  // at most one option and its value
};

const export_format SCENE{".pov", "scene.pov", {}};
const export_format DECLARATIONS{".pov --no-camera", "shape.pov", {"--no-camera"}};
const export_format MESH{".obj --resolution 8", "mesh.obj", {"--resolution=8"}};

struct scenario {
  std::string name;
  const char* option;  // "" or one command-line option of orbiform
  std::string answers;
  std::vector<export_format> formats;
};

// Times are processor time (user and system), which the load of other processes
// on the machine disturbs less than the time on the clock.
struct run_figures {
  double seconds;
  long peak_kib;
  std::string out;          // standard output
  double wall_seconds = 0;  // on the clock, for rates of bytes against cat's
};

const char USAGE[] =
    "usage: export_bench [--repeat N] [--quick] [--meshes] [--viewer] [--progress] [DIRECTORY]\n"
    "  Times orbiform-export on large runs of every shape into every format, against\n"
    "  orbiform writing the same file, and checks that every record is accounted for.\n"
    "  --repeat N  the best of N runs of each (default 3)\n"
    "  --quick     small shapes, once each: a check that every export works\n"
    "  --meshes    only the binary meshes' bytes per second against cat's\n"
    "  --viewer    only the viewer page and the instanced .glb against the plain .glb\n"
    "  --progress  only the exports with their progress line at a terminal against without\n"
    "  DIRECTORY   where the files are written (default /tmp), in a directory of its own\n"
    "  -h, --help  this text\n";

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "export_bench: %s\n", why.c_str());
  std::exit(2);
}

// Runs command in dir with input (a file name in dir, or "") on standard input,
// through --peak-of so that the peak is the command's own.
run_figures run(const std::string& dir, const std::vector<std::string>& command, const std::string& input) {
  const std::string out_path = dir + "/stdout", peak_path = dir + "/peak";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input.empty() ? "/dev/null" : (dir + "/" + input).c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int peak = open(peak_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || peak < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(peak, 2);
    std::vector<const char*> argv = {"/proc/self/exe", "--peak-of"};
    for (const std::string& word : command) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    execv(argv[0], const_cast<char**>(argv.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(command[0] + " failed in " + dir);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {processor_seconds(usage), std::atol(read_all(peak_path).c_str()), read_all(out_path), wall};
}

run_figures best_of(int repeat, const std::string& dir, const std::vector<std::string>& command,
                    const std::string& input) {
  run_figures best = run(dir, command, input);
  for (int i = 1; i < repeat; ++i) {
    const run_figures again = run(dir, command, input);
    if (again.seconds < best.seconds) best = again;
  }
  return best;
}

long long number_after(const std::string& text, const char* label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) fail(std::string("no \"") + label + "\" in: " + text);
  return std::atoll(text.c_str() + at + std::strlen(label));
}

// The number just before label in text, or 0 where label is not there.
long long number_before(const std::string& text, const char* label) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  const size_t start = text.find_last_not_of("0123456789", at - 1) + 1;
  return std::atoll(text.c_str() + start);
}

// Writes the scenario's sphere.vo with orbiform; its best time and its records.
run_figures make_file(int repeat, const std::string& dir, const scenario& s, long long& records) {
  std::ofstream(dir + "/answers", std::ios::binary) << s.answers;
  std::vector<std::string> command = {TOOL_BIN};
  if (*s.option) command.push_back(s.option);
  const run_figures made = best_of(repeat, dir, command, "answers");
  records = number_after(made.out, "spheres generated  = ") + number_after(made.out, "cones or polygons = ");
  return made;
}

// Exports dir/sphere.vo; checks that the export accounts for every record.
run_figures export_file(int repeat, const std::string& dir, const export_format& format, long long records) {
  std::vector<std::string> command = {EXPORT_BIN};
  for (const char* word : format.option) command.push_back(word);
  command.push_back("sphere.vo");
  command.push_back(format.output);
  const run_figures exported = best_of(repeat, dir, command, "");
  const std::string& said = exported.out;
  const long long left_out = number_before(said, " without volume left out");
  if (said.find(" vertices, ") != std::string::npos) {
    // A mesh: "V vertices, F faces (S spheres, C cones, P polygons; M duplicates merged)".
    const long long solids =
        number_after(said, "faces (") + number_after(said, "spheres, ") + number_after(said, "cones, ");
    const long long merged =
        said.find("duplicates merged") == std::string::npos ? 0 : number_after(said, "; ");
    if (solids + merged + left_out != records) fail("the export does not account for every record: " + said);
  } else if (said.find(" spheres, ") != std::string::npos) {
    const long long solids = std::atoll(said.c_str() + said.find(": ", said.find("wrote ")) + 2) +
                             number_after(said, "spheres, ") + number_after(said, "cones, ");
    if (solids + left_out != records) fail("the export does not account for every record: " + said);
  }
  unlink((dir + "/" + format.output).c_str());
  return exported;
}

// assimp's command-line tool on the PATH, or "".
std::string assimp_path() {
  const char* path = std::getenv("PATH");
  std::string dirs = path == nullptr ? "" : path;
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/assimp";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// The peer's time for a mesh: assimp's processor time, best of repeat, to
// convert the exporter's own .obj of dir/sphere.vo (with the format's options)
// into the format's output, the way a user without this exporter's mesh
// writers would get it. Negative for a scene, or without assimp.
double assimp_seconds(int repeat, const std::string& dir, const export_format& format) {
  static const std::string assimp = assimp_path();
  const std::string output = format.output;
  const std::string extension = output.substr(output.rfind('.'));
  if (assimp.empty() || extension == ".pov") return -1;
  std::vector<std::string> command = {EXPORT_BIN};
  for (const char* word : format.option) command.push_back(word);
  command.push_back("sphere.vo");
  command.push_back("peer.obj");
  run(dir, command, "");
  const std::string converted = "assimp" + extension;
  const run_figures peer = best_of(repeat, dir, {assimp, "export", "peer.obj", converted}, "");
  for (const std::string& name :
       {std::string("peer.obj"), std::string("peer.mtl"), converted, std::string("assimp.mtl")})
    unlink((dir + "/" + name).c_str());
  return peer.seconds;
}

// The time on the clock of cat copying dir/from to dir/to, a file beside it.
double cat_seconds(const std::string& dir, const std::string& from, const std::string& to) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int out = open((dir + "/" + to).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(126);
    dup2(out, 1);
    execlp("cat", "cat", (dir + "/" + from).c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("cat failed in " + dir);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long long file_size(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : -1;
}

// The meshes of a large smooth SPHERES run against cat, side by side: each
// export's bytes per second on the clock against those of cat copying the same
// file into the same directory right after it, best of repeat each; the
// export's processor time (of all its threads), best of the same runs; and the
// peak resident size with --keep-duplicates, whose only table is then gone.
void mesh_throughput(int repeat, const std::string& dir, bool quick) {
  const std::string n = quick ? "100" : "1000";
  const scenario s{"SPHERES " + n + "x" + n + " smooth", "", "s" + n + "\n" + n + "\n1\n10\n0 0 0\nS", {}};
  long long records = 0;
  make_file(1, dir, s, records);
  std::printf("\n%s, %lld records, %lld bytes, meshes at --resolution 8 against cat:\n", s.name.c_str(),
              records, file_size(dir + "/sphere.vo"));
  std::printf("%-6s %8s %10s %9s %10s %9s %9s %9s %18s\n", "format", "MB", "export s", "MB/s", "cat s",
              "MB/s", "export/cat", "CPU s", "keep-dup peak KiB");
  for (const char* output : {"mesh.glb", "mesh.stl", "mesh.ply", "mesh.obj"}) {
    double export_best = 1e300, cat_best = 1e300, processor_best = 1e300;
    long long bytes = 0;
    for (int i = 0; i < repeat; ++i) {
      // Each run starts with nothing left to write back from the one before,
      // and without a file of its name to replace.
      unlink((dir + "/" + output).c_str());
      sync();
      const run_figures exported = run(dir, {EXPORT_BIN, "--resolution=8", "sphere.vo", output}, "");
      export_best = std::min(export_best, exported.wall_seconds);
      processor_best = std::min(processor_best, exported.seconds);
      bytes = file_size(dir + "/" + output);
      sync();
      cat_best = std::min(cat_best, cat_seconds(dir, output, "copy"));
      unlink((dir + "/copy").c_str());
    }
    unlink((dir + "/" + output).c_str());
    const run_figures kept =
        run(dir, {EXPORT_BIN, "--resolution=8", "--keep-duplicates", "sphere.vo", output}, "");
    unlink((dir + "/" + output).c_str());
    unlink((dir + "/mesh.mtl").c_str());  // beside an .obj
    const double mb = double(bytes) / 1e6;
    std::printf("%-6s %8.0f %10.3f %9.0f %10.3f %9.0f %9.2fx %9.3f %18ld\n", output + 5, mb, export_best,
                mb / export_best, cat_best, mb / cat_best, cat_best / export_best, processor_best,
                kept.peak_kib);
    std::fflush(stdout);
  }
}

// Runs command in dir with its standard error a pseudo-terminal, which a
// child of its own drains, or /dev/null: its processor and wall seconds.
std::pair<double, double> run_with_stderr(const std::string& dir, const std::vector<std::string>& command,
                                          bool terminal) {
  int main_side = -1;
  const char* replica = "/dev/null";
  if (terminal) {
    main_side = posix_openpt(O_RDWR | O_NOCTTY);
    if (main_side < 0 || grantpt(main_side) != 0 || unlockpt(main_side) != 0) fail("no pseudo-terminal");
    replica = ptsname(main_side);
  }
  const std::string replica_path = replica;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(replica_path.c_str(), O_WRONLY | O_NOCTTY);
    const int out = open("/dev/null", O_WRONLY);
    if (err < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<const char*> argv;
    for (const std::string& word : command) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    execv(argv[0], const_cast<char**>(argv.data()));
    _exit(127);
  }
  pid_t drainer = -1;
  if (terminal) {
    drainer = fork();
    if (drainer == 0) {
      char bytes[4096];
      while (read(main_side, bytes, sizeof bytes) > 0) {
      }
      _exit(0);
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (terminal) {
    close(main_side);
    kill(drainer, SIGTERM);
    waitpid(drainer, nullptr, 0);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(command[0] + " failed in " + dir);
  return {processor_seconds(usage), wall};
}

// The progress line's cost: the same exports with standard error a terminal,
// where the line is drawn four times a second, and not; best of repeat each
// (at least 3), the runs taking turns, first one then the other, so that a
// change in the machine's load hits both. The small shapes of --quick end
// before a line is drawn.
void progress_cost(int repeat, const std::string& dir, bool quick) {
  const std::string n = quick ? "100" : "600";
  const scenario s{"SPHERES " + n + "x" + n + " smooth", "", "s" + n + "\n" + n + "\n1\n10\n0 0 0\nS", {}};
  long long records = 0;
  make_file(1, dir, s, records);
  std::printf("\nThe progress line, %s: standard error a terminal against /dev/null\n", s.name.c_str());
  std::printf("%-10s %12s %12s %9s %12s %12s %9s\n", "format", "tty CPU s", "null CPU s", "tty/null",
              "tty wall s", "null wall s", "tty/null");
  for (const char* output : {"mesh.ply", "mesh.obj", "scene.pov"}) {
    double best[2][2] = {{1e300, 1e300}, {1e300, 1e300}};
    const std::vector<std::string> command = {EXPORT_BIN, "sphere.vo", output};
    for (int i = 0; i < std::max(repeat, 3); ++i) {
      for (const bool terminal : {i % 2 == 0, i % 2 != 0}) {
        // Nothing left to write back from the run before.
        unlink((dir + "/" + output).c_str());
        sync();
        const std::pair<double, double> seconds = run_with_stderr(dir, command, terminal);
        best[terminal][0] = std::min(best[terminal][0], seconds.first);
        best[terminal][1] = std::min(best[terminal][1], seconds.second);
      }
    }
    unlink((dir + "/" + output).c_str());
    unlink((dir + "/mesh.mtl").c_str());
    std::printf("%-10s %12.3f %12.3f %8.3fx %12.3f %12.3f %8.3fx\n", output, best[1][0], best[0][0],
                best[1][0] / best[0][0], best[1][1], best[0][1], best[1][1] / best[0][1]);
    std::fflush(stdout);
  }
}

// The solids and merged duplicates a summary's "(S spheres, C cones, P polygons;
// M duplicates merged)" counts, with the records it left out.
long long records_said(const std::string& said) {
  const size_t spheres = said.rfind(" spheres, ");
  if (spheres == std::string::npos) fail("no solids in: " + said);
  const size_t start = said.find_last_not_of("0123456789", spheres - 1) + 1;
  const long long solids =
      std::atoll(said.c_str() + start) + number_after(said, " spheres, ") + number_after(said, " cones, ");
  const long long merged = said.find("duplicates merged") == std::string::npos ? 0 : number_after(said, "; ");
  return solids + merged + number_before(said, " without volume left out");
}

// The output of a command line run through the shell, and its exit status.
int run_shell(const std::string& command_line, std::string& said) {
  said.clear();
  std::FILE* pipe = popen(command_line.c_str(), "r");
  if (pipe == nullptr) return -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) said += line;
  return pclose(pipe);
}

// The text after label up to the line's end in said, or "".
std::string line_after(const std::string& said, const char* label) {
  const size_t at = said.find(label);
  if (at == std::string::npos) return "";
  const size_t start = at + std::strlen(label);
  return said.substr(start, said.find('\n', start) - start);
}

// What tests/browser/page_timing.js measured of one page: the first whole
// picture and the median frame of a drag, in seconds (negative where it failed).
struct page_figures {
  double first = -1, frame = -1;
  std::string renderer;
};

page_figures time_page(const std::string& page, const char* script) {
  std::string said;
  const int status = run_shell(std::string("node '") + BROWSER_DIR + "/page_timing.js' '" + page + "'" +
                                   (script ? std::string(" '") + script + "'" : "") + " 2>&1",
                               said);
  page_figures figures;
  if (status != 0) return figures;
  figures.renderer = line_after(said, "renderer: ");
  figures.first = std::atof(line_after(said, "first picture s: ").c_str());
  std::vector<double> frames;
  const std::string listed = line_after(said, "frame s: ");
  for (const char* at = listed.c_str(); *at;) {
    char* end = nullptr;
    const double seconds = std::strtod(at, &end);
    if (end == at) break;
    frames.push_back(seconds);
    at = end;
  }
  if (!frames.empty()) {
    std::sort(frames.begin(), frames.end());
    figures.frame = frames[frames.size() / 2];
  }
  return figures;
}

// The viewer page against the page before it drew by size on the screen
// (bench/page_before/viewer.js, put in the place of the page's own script, so
// that both draw the same solids in one run): the first whole picture and the
// median time of a frame while a drag turns the view, in headless Chromium at
// 1280 x 720 (tests/browser/page_timing.js). Headless Chromium draws with its
// software rasteriser, as a machine without a usable graphics driver does.
void page_speed(const std::string& dir, bool quick) {
  const std::string a = quick ? "100" : "1000", b = quick ? "32" : "316", w = quick ? "30" : "300",
                    h = quick ? "15" : "150";
  const scenario shapes[] = {
      {"SPHERES " + a + "x" + a + " smooth", "", "s" + a + "\n" + a + "\n1\n10\n0 0 0\nS", {}},
      {"SPHERES " + b + "x" + b + " smooth", "", "s" + b + "\n" + b + "\n1\n10\n0 0 0\nS", {}},
      {"GRIDS " + w + "x" + h + " plates", "", "g" + w + "\n" + h + "\n0.5\n0.25\n10\n1 2 3\nP", {}},
  };
  bool headed = false;
  for (const scenario& s : shapes) {
    long long records = 0;
    make_file(1, dir, s, records);
    const run_figures exported = run(dir, {EXPORT_BIN, "sphere.vo", "shape.html"}, "");
    const std::string page = dir + "/shape.html";
    const page_figures before = time_page(page, PAGE_BEFORE), now = time_page(page, nullptr);
    unlink(page.c_str());
    if (before.first < 0 || now.first < 0) {
      std::printf("\n%s: the page could not be timed (node, chromium and tests/browser's packages?)\n",
                  s.name.c_str());
      return;
    }
    if (!headed) {
      const bool software = now.renderer.find("SwiftShader") != std::string::npos;
      std::printf(
          "\nThe viewer page against the page before it, in headless Chromium at 1280 x 720, drawn by\n"
          "%s%s\n",
          now.renderer.c_str(), software ? ": software rendering, no graphics card" : "");
      std::printf("%-24s %9s %15s %12s %8s %15s %12s %8s\n", "shape", "solids", "before: first s",
                  "now: first s", "sooner", "before: frame s", "now: frame s", "faster");
      headed = true;
    }
    const size_t colon = exported.out.find(": ", exported.out.find("wrote "));
    const long long solids = std::atoll(exported.out.c_str() + colon + 2) +
                             number_after(exported.out, "spheres, ") + number_after(exported.out, "cones, ");
    std::printf("%-24s %9lld %15.2f %12.2f %7.1fx %15.3f %12.3f %7.1fx\n", s.name.c_str(), solids,
                before.first, now.first, before.first / now.first, before.frame, now.frame,
                before.frame / now.frame);
    std::fflush(stdout);
  }
}

// The viewer page and the instanced .glb of a large smooth SPHERES run against
// the plain .glb: processor time and bytes of each export (best of repeat), and
// the page's load from its start to the first frame drawn in headless Chromium
// (tests/browser/load_time.js, when node, chromium and its packages are there).
// A plain .glb at the default resolution is larger than the 4 GiB a .glb can
// hold: the plain and instanced files are compared at --resolution 8 too.
void viewer_formats(int repeat, const std::string& dir, bool quick) {
  const std::string n = quick ? "100" : "1000";
  const scenario s{"SPHERES " + n + "x" + n + " smooth", "", "s" + n + "\n" + n + "\n1\n10\n0 0 0\nS", {}};
  long long records = 0;
  make_file(1, dir, s, records);
  std::printf("\n%s, %lld records: the viewer page and the instanced .glb against the plain .glb\n",
              s.name.c_str(), records);
  std::printf("%-30s %10s %12s %9s %10s %14s\n", "format", "export s", "bytes", "/plain", "peak KiB",
              "first frame s");
  struct viewer_case {
    const char* label;
    const char* output;
    std::vector<const char*> options;
  };
  const viewer_case cases[] = {
      {".glb --resolution 8", "plain8.glb", {"--resolution=8"}},
      {".glb --instances --resolution 8", "instanced8.glb", {"--instances", "--resolution=8"}},
      {".glb --instances", "instanced.glb", {"--instances"}},
      {".html", "shape.html", {}},
  };
  long long plain_bytes = 0;
  for (const viewer_case& c : cases) {
    std::vector<std::string> command = {EXPORT_BIN};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back("sphere.vo");
    command.push_back(c.output);
    const run_figures exported = best_of(repeat, dir, command, "");
    if (records_said(exported.out) != records)
      fail("the export does not account for every record: " + exported.out);
    const long long bytes = file_size(dir + "/" + c.output);
    if (plain_bytes == 0) plain_bytes = bytes;
    std::string first_frame = "-";
    if (std::strcmp(c.output, "shape.html") == 0) {
      const std::string command_line =
          std::string("node '") + BROWSER_DIR + "/load_time.js' '" + dir + "/" + c.output + "' 2>&1";
      if (std::FILE* pipe = popen(command_line.c_str(), "r")) {
        char line[256] = "";
        std::string said;
        while (std::fgets(line, sizeof line, pipe)) said += line;
        const int status = pclose(pipe);
        const size_t at = said.find("first frame s: ");
        first_frame = status == 0 && at != std::string::npos
                          ? said.substr(at + 15, said.find('\n', at) - at - 15)
                          : "(no browser)";
      }
    }
    std::printf("%-30s %10.3f %12lld %8.1fx %10ld %14s\n", c.label, exported.seconds, bytes,
                double(plain_bytes) / double(bytes), exported.peak_kib, first_frame.c_str());
    std::fflush(stdout);
    unlink((dir + "/" + c.output).c_str());
  }
  page_speed(dir, quick);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--peak-of") == 0) return report_peak_of(argv + 2);
  int repeat = 3;
  bool quick = false, meshes_only = false, viewer_only = false, progress_only = false;
  std::string base = "/tmp";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--meshes") == 0) {
      meshes_only = true;
    } else if (std::strcmp(argv[i], "--viewer") == 0) {
      viewer_only = true;
    } else if (std::strcmp(argv[i], "--progress") == 0) {
      progress_only = true;
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
      repeat = 1;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "export_bench: %s %s\nTry 'export_bench --help'.\n",
                   std::strcmp(argv[i], "--repeat") == 0 ? "a number is needed after" : "unknown option",
                   argv[i]);
      return 2;
    } else {
      base = argv[i];
    }
  }
  std::string dir = base + "/orbiform-export-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) fail("cannot make a directory under " + base);

  // Large runs into the scene formats; the meshes of runs a fifth as wide, whose
  // every sphere becomes dozens of vertices.
  // A spiral's count of spheres per turn is the tool's 16-bit count: at most 32767.
  const std::string n = quick ? "100" : "1000", g = quick ? "60" : "600", m = quick ? "40" : "200",
                    t = quick ? "3000" : "30000", u = quick ? "600" : "6000";
  const std::vector<scenario> scenarios = {
      {"SPHERES " + n + "x" + n + " smooth",
       "",
       "s" + n + "\n" + n + "\n1\n10\n0 0 0\nS",
       {SCENE, DECLARATIONS}},
      {"SPHERES " + n + "x" + n + " CTDS",
       "-CT",
       "s" + n + "\n" + n + "\n1\n10\n0 0 0\n10\n",
       {SCENE, DECLARATIONS}},
      {"GRIDS " + g + "x" + g + " bars",
       "",
       "g" + g + "\n" + g + "\n0.5\n0.25\n10\n1 2 3\nG",
       {SCENE, DECLARATIONS}},
      {"GRIDS " + g + "x" + g + " plates",
       "",
       "g" + g + "\n" + g + "\n0.5\n0.25\n10\n1 2 3\nP",
       {SCENE, DECLARATIONS, MESH}},
      {"SPIRALS 1 turn of " + t, "", "pf1\n" + t + "\n1\n2\n1\n10\n5 5 5\nS", {SCENE, DECLARATIONS}},
      {"SPHERES " + m + "x" + m + " smooth", "", "s" + m + "\n" + m + "\n1\n10\n0 0 0\nS", {MESH}},
      {"SPIRALS 1 turn of " + u, "", "pf1\n" + u + "\n1\n2\n1\n10\n0 0 0\nS", {MESH}},
  };

  if (meshes_only || viewer_only || progress_only) {
    if (meshes_only) mesh_throughput(repeat, dir, quick);
    if (viewer_only) viewer_formats(repeat, dir, quick);
    if (progress_only) progress_cost(repeat, dir, quick);
    for (const char* name : {"/sphere.vo", "/answers", "/stdout", "/peak"}) unlink((dir + name).c_str());
    rmdir(dir.c_str());
    return 0;
  }

  std::printf("%-24s %9s %11s  %-20s %9s %9s %12s %9s %9s %8s\n", "shape", "records", "orbiform s", "format",
              "export s", "/orbiform", "records/s", "peak KiB", "assimp s", "/export");
  for (const scenario& s : scenarios) {
    long long records = 0;
    const run_figures made = make_file(repeat, dir, s, records);
    for (const export_format& format : s.formats) {
      const run_figures exported = export_file(repeat, dir, format, records);
      const double peer = assimp_seconds(repeat, dir, format);
      char versus[40] = "";
      if (peer >= 0) std::snprintf(versus, sizeof versus, "%9.3f %7.1fx", peer, peer / exported.seconds);
      std::printf("%-24s %9lld %11.3f  %-20s %9.3f %8.2fx %12.0f %9ld %18s\n", s.name.c_str(), records,
                  made.seconds, format.label, exported.seconds, exported.seconds / made.seconds,
                  records / exported.seconds, exported.peak_kib, versus);
      std::fflush(stdout);
    }
  }

  // The peak of the first scenario's export against that of a 10 x 10 run's.
  const scenario small{"SPHERES 10x10 smooth", "", "s10\n10\n1\n10\n0 0 0\nS", {SCENE}};
  long long small_records = 0;
  make_file(1, dir, small, small_records);
  const run_figures small_export = export_file(1, dir, SCENE, small_records);
  long long large_records = 0;
  make_file(1, dir, scenarios[0], large_records);
  const run_figures large_export = export_file(1, dir, SCENE, large_records);
  std::printf("peak resident size of a .pov export: %lld records %ld KiB, %lld records %ld KiB\n",
              large_records, large_export.peak_kib, small_records, small_export.peak_kib);

  mesh_throughput(repeat, dir, quick);
  viewer_formats(repeat, dir, quick);
  progress_cost(repeat, dir, quick);

  for (const char* name : {"/sphere.vo", "/answers", "/stdout", "/peak"}) unlink((dir + name).c_str());
  rmdir(dir.c_str());
  return 0;
}
