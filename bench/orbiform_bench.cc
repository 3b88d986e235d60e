// Times whole large shapes written to a file: the tool as built, the same tool
// with its records formatted by printf (the baseline), and the same bytes written
// with no formatting at all (the floor); and the tool built with the software
// extended format against the build's own. Also checks that all builds write the
// same bytes, and compares the peak memory of a large and a small run.
//
//   orbiform_bench [--repeat N] [--quick] [DIRECTORY]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct scenario {
  const char* name;
  const char* option;  // "" or one command-line option
  std::string answers;
  int runs = 1;  // a small shape is run this many times in a row and timed in all
};

// Times are the processor time (user and system) of the run, which the load of
// other processes on the machine disturbs less than the time on the clock.
struct run_figures {
  double seconds;
  long peak_kib;
  long long records;
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "orbiform_bench: %s\n", why.c_str());
  std::exit(2);
}

double processor_seconds(const rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "--peak-of COMMAND...": runs the command as a child of this small process and
// prints its peak resident size in KiB on standard error. A process keeps the peak
// of the image it came from, so the tool must come from a small one, not from the
// benchmark that has held whole files in memory.
int report_peak_of(char** command) {
  const pid_t child = fork();
  if (child == 0) {
    execv(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::fprintf(stderr, "%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Runs one build of the tool in dir with the answers on standard input.
run_figures run_tool(const char* binary, const std::string& dir, const scenario& s,
                     bool measure_peak = false) {
  const std::string answers_path = dir + "/answers";
  std::ofstream(answers_path, std::ios::binary) << s.answers;
  const std::string totals_path = dir + "/totals";
  unlink((dir + "/sphere.vo").c_str());
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(answers_path.c_str(), O_RDONLY);
    const int out = open(totals_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int peak = open((dir + "/peak").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || peak < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<const char*> command;
    if (measure_peak) {
      dup2(peak, 2);
      command = {"/proc/self/exe", "--peak-of"};
    }
    command.push_back(binary);
    if (*s.option) command.push_back(s.option);
    command.push_back(nullptr);
    execv(command[0], const_cast<char**>(command.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run_figures figures{processor_seconds(usage), usage.ru_maxrss, 0};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(std::string(binary) + " failed on " + s.name);
  if (measure_peak) figures.peak_kib = std::atol(read_all(dir + "/peak").c_str());
  std::ifstream totals(totals_path);
  const std::string text((std::istreambuf_iterator<char>(totals)), std::istreambuf_iterator<char>());
  long long spheres = 0, others = 0;
  const char* p = std::strstr(text.c_str(), "spheres generated  = ");
  const char* q = std::strstr(text.c_str(), "cones or polygons = ");
  if (p == nullptr || q == nullptr) fail("no totals from " + std::string(binary));
  spheres = std::atoll(p + 21);
  others = std::atoll(q + 20);
  figures.records = spheres + others;
  return figures;
}

// The runs of a scenario in a row, their times and records added up.
run_figures run_all(const char* binary, const std::string& dir, const scenario& s) {
  run_figures all = run_tool(binary, dir, s);
  for (int i = 1; i < s.runs; ++i) {
    const run_figures next = run_tool(binary, dir, s);
    all.seconds += next.seconds;
    all.records += next.records;
  }
  return all;
}

run_figures best_of(int repeat, const char* binary, const std::string& dir, const scenario& s) {
  run_figures best = run_all(binary, dir, s);
  for (int i = 1; i < repeat; ++i) {
    const run_figures again = run_all(binary, dir, s);
    if (again.seconds < best.seconds) best = again;
  }
  return best;
}

// The same bytes written the way the tool writes them, in buffer-sized pieces, by
// a process of its own.
double floor_seconds(const std::string& bytes, const std::string& path, int repeat) {
  double best = 1e30;
  for (int i = 0; i < repeat; ++i) {
    unlink(path.c_str());
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      constexpr size_t piece = 1 << 18;
      for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t length = std::min(piece, bytes.size() - at);
        if (write(fd, bytes.data() + at, length) != ssize_t(length)) _exit(1);
      }
      _exit(close(fd) == 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the floor's write failed");
    best = std::min(best, processor_seconds(usage));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--peak-of") == 0) return report_peak_of(argv + 2);
  int repeat = 3;
  bool quick = false;
  std::string base = "/tmp";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      base = argv[i];
    }
  }
  std::string dir = base + "/orbiform-bench-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) fail("cannot make a directory under " + base);

  const std::string n = quick ? "100" : "1000";
  const std::vector<scenario> scenarios = {
      {"SPHERES smooth", "", "s" + n + "\n" + n + "\n0.5\n100\n0 0 0\nS"},
      {"SPHERES CTDS", "-CT", "s" + n + "\n" + n + "\n0.5\n100\n0 0 0\n10\n"},
      {"GRIDS -XT bars", "-XT",
       "g" + n + "\n0\n" + n + "\n" + n + "\n0\n" + n + "\n0.5\n0.25\n100\n1 2 3\nG"},
      {"GRIDS -XT plates", "-XT",
       "g" + n + "\n0\n" + n + "\n" + n + "\n0\n" + n + "\n0.5\n0.25\n100\n1 2 3\nP"},
      {"SPIRALS smooth", "",
       quick ? "pf1\n3000\n1\n2\n1\n100\n0 0 0\nS" : "pf1\n30000\n1\n2\n1\n100\n0 0 0\nS", quick ? 1 : 20},
  };

  std::printf("%-18s %10s %14s %14s %9s %10s %10s\n", "shape", "records", "records/s", "printf rec/s",
              "speedup", "floor s", "vs floor");
  std::vector<std::pair<const char*, double>> soft_ratios;
  for (const scenario& s : scenarios) {
    const run_figures fast = best_of(repeat, FAST_BIN, dir, s);
    const std::string fast_bytes = read_all(dir + "/sphere.vo");
    const run_figures baseline = best_of(repeat, PRINTF_BIN, dir, s);
    if (read_all(dir + "/sphere.vo") != fast_bytes) fail(std::string("the two builds differ on ") + s.name);
    const run_figures soft = best_of(repeat, SOFT_BIN, dir, s);
    if (read_all(dir + "/sphere.vo") != fast_bytes) fail(std::string("the soft build differs on ") + s.name);
    soft_ratios.emplace_back(s.name, soft.seconds / fast.seconds);
    const double floor = floor_seconds(fast_bytes, dir + "/floor.vo", repeat) * s.runs;
    std::printf("%-18s %10lld %14.0f %14.0f %8.1fx %10.3f %9.1fx\n", s.name, fast.records,
                fast.records / fast.seconds, baseline.records / baseline.seconds,
                baseline.seconds / fast.seconds, floor, fast.seconds / floor);
    std::fflush(stdout);
  }

  // The software extended format's cost: its time over the build's own.
  std::printf("soft extended format, time against the build's own:");
  for (const auto& [name, ratio] : soft_ratios) std::printf("  %s %.2fx", name, ratio);
  std::printf("\n");

  // Peak memory of a run of about 8 million records against one of 8 thousand.
  const scenario large{"GRIDS large", "-XT", "g1000\n0\n1000\n1000\n0\n1000\n0.5\n0.25\n100\n0 0 0\nG"};
  const scenario small{"GRIDS small", "-XT", "g32\n0\n32\n32\n0\n32\n0.5\n0.25\n100\n0 0 0\nG"};
  const run_figures large_run = run_tool(FAST_BIN, dir, quick ? small : large, true);
  const run_figures small_run = run_tool(FAST_BIN, dir, small, true);
  std::printf("peak resident size: %lld records %ld KiB, %lld records %ld KiB\n", large_run.records,
              large_run.peak_kib, small_run.records, small_run.peak_kib);

  for (const char* name : {"/sphere.vo", "/floor.vo", "/answers", "/totals", "/peak"})
    unlink((dir + name).c_str());
  rmdir(dir.c_str());
  return 0;
}
