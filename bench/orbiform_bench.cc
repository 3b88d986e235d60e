// Times whole large shapes written to a file: the tool as built, the same tool
// with its records formatted by printf (the baseline), and two bounds of what any
// build must spend: the floor, which writes the same bytes from a buffer of the
// tool's size and starts the tool for a run without records, and the limit, the
// floor plus the sines and cosines the shape needs; and the tool built with the
// software extended format against the build's own. Also checks that all builds
// write the same bytes, and compares the peak memory of large and small runs.
//
//   orbiform_bench [--repeat N] [--quick] [DIRECTORY]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "numbers/sine_cosine.h"
#include "process_timing.h"

namespace {

// The distinct angles a shape takes the sine and cosine of: SPHERES and GRIDS
// visit the same ring positions or columns on every ring or row, so each of their
// angles counts once; a spiral's every step has two angles of its own.
struct angle_work {
  enum kind_of { lattice, spiral } kind;
  int rows, columns;    // lattice: the latitude and longitude indices 0 to rows, 0 to columns
  float row_turn;       // lattice: the angle the rows divide, 2 pi (SPHERES) or pi (GRIDS)
  int turns, per_turn;  // spiral
};

struct scenario {
  const char* name;
  const char* option;  // "" or one command-line option
  std::string answers;
  std::string empty_answers = {};  // the same dialogue, but a run without records
  angle_work angles = {};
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

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The step of a whole turn, or half a turn, divided by count, as the tool forms it.
float step_of(float turn, int count) { return float((long double)turn / count); }

// The sines and cosines of the shape's distinct angles, as the tool takes them:
// through the same correctly rounded functions, a pair at a time.
double pair_sum(double angle) {
  double s, c;
  sine_cosine(angle, &s, &c);
  return s + c;
}

double sines_of(const angle_work& w) {
  constexpr float PI_F = 3.14159274f;
  double sum = 0;
  if (w.kind == angle_work::lattice) {
    const float row_step = step_of(w.row_turn, w.rows);
    const float column_step = step_of(2 * PI_F, w.columns);
    for (int k = 0; k <= w.rows; ++k) sum += pair_sum(double(k) * row_step);
    for (int i = 0; i <= w.columns; ++i) sum += pair_sum(double(i) * column_step);
  } else {
    const int steps = w.turns * w.per_turn;
    const float lat_step = step_of(PI_F, steps);
    const float lon_step = step_of(2 * PI_F, w.per_turn);
    float longitude = 0;
    for (int k = 0; k <= steps; ++k) {
      sum += pair_sum(double(k) * lat_step);
      sum += pair_sum(double(longitude));
      longitude = float((long double)longitude + lon_step);
    }
  }
  return sum;
}

struct floor_figures {
  double write_seconds;  // the writes of the bytes
  double sine_seconds;   // the sines and cosines of the shape
};

// In a process of its own: the same bytes written in pieces of the tool's buffer
// size (256 KiB) from one buffer that stays in cache, as the tool's does, and the
// shape's sines and cosines, each as many times as the scenario runs the tool, in
// a fresh file each time, and added up as the tool's runs are. Only the write
// calls and the sines are timed, on the process's own clock: the copy of each
// piece into the buffer comes from the benchmark's whole-file string in cold
// memory, work the tool never does, since it makes its bytes where it writes them.
floor_figures floor_once(const std::string& bytes, const std::string& path, const angle_work& angles,
                         int runs) {
  int results[2];
  if (pipe(results) != 0) fail("no pipe");
  const pid_t child = fork();
  if (child == 0) {
    constexpr size_t piece = 1 << 18;
    static char buffer[piece];
    floor_figures figures{0, 0};
    for (int run = 0; run < runs; ++run) {
      unlink(path.c_str());
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) _exit(1);
      for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t length = std::min(piece, bytes.size() - at);
        std::memcpy(buffer, bytes.data() + at, length);
        const double start = thread_seconds();
        if (write(fd, buffer, length) != ssize_t(length)) _exit(1);
        figures.write_seconds += thread_seconds() - start;
      }
      const double start = thread_seconds();
      if (close(fd) != 0) _exit(1);
      figures.write_seconds += thread_seconds() - start;
      const double sines_start = thread_seconds();
      volatile double sink = sines_of(angles);
      (void)sink;
      figures.sine_seconds += thread_seconds() - sines_start;
    }
    _exit(write(results[1], &figures, sizeof figures) == ssize_t(sizeof figures) ? 0 : 1);
  }
  close(results[1]);
  floor_figures figures{};
  const bool got = read(results[0], &figures, sizeof figures) == ssize_t(sizeof figures);
  close(results[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the floor's write failed");
  return figures;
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

  const int size = quick ? 100 : 1000;
  const std::string n = std::to_string(size);
  const int spiral_steps = quick ? 3000 : 30000;
  const std::string spiral = std::to_string(spiral_steps);
  constexpr float PI_F = 3.14159274f;
  const std::vector<scenario> scenarios = {
      {"SPHERES smooth",
       "",
       "s" + n + "\n" + n + "\n0.5\n100\n0 0 0\nS",
       "s-1\n-1\n0.5\n100\n0 0 0\nS",
       {angle_work::lattice, size, size, 2 * PI_F, 0, 0}},
      {"SPHERES CTDS",
       "-CT",
       "s" + n + "\n" + n + "\n0.5\n100\n0 0 0\n10\n",
       "s-1\n-1\n0.5\n100\n0 0 0\n10\n",
       {angle_work::lattice, size, size, 2 * PI_F, 0, 0}},
      {"GRIDS -XT bars",
       "-XT",
       "g" + n + "\n0\n" + n + "\n" + n + "\n0\n" + n + "\n0.5\n0.25\n100\n1 2 3\nG",
       "g" + n + "\n0\n0\n" + n + "\n0\n0\n0.5\n0.25\n100\n1 2 3\nG",
       {angle_work::lattice, size, size, PI_F, 0, 0}},
      {"GRIDS -XT plates",
       "-XT",
       "g" + n + "\n0\n" + n + "\n" + n + "\n0\n" + n + "\n0.5\n0.25\n100\n1 2 3\nP",
       "g" + n + "\n0\n0\n" + n + "\n0\n0\n0.5\n0.25\n100\n1 2 3\nP",
       {angle_work::lattice, size, size, PI_F, 0, 0}},
      {"SPIRALS smooth",
       "",
       "pf1\n" + spiral + "\n1\n2\n1\n100\n0 0 0\nS",
       "pf1\n-1\n1\n2\n1\n100\n0 0 0\nS",
       {angle_work::spiral, 0, 0, 0, 1, spiral_steps},
       quick ? 1 : 20},
  };

  // The runs of each build and the floor take turns, so that a change in the load
  // of the machine falls on all of them alike; each figure is the best of its turns,
  // and the spread is the tool's slowest turn over its fastest.
  std::printf("%-18s %10s %13s %13s %8s %8s %8s %8s %9s %9s %7s\n", "shape", "records", "records/s",
              "printf rec/s", "speedup", "tool s", "floor s", "limit s", "vs floor", "vs limit", "spread");
  std::vector<std::pair<const char*, double>> soft_ratios;
  for (const scenario& s : scenarios) {
    run_figures fast = run_all(FAST_BIN, dir, s);
    const std::string fast_bytes = read_all(dir + "/sphere.vo");
    run_figures baseline = run_all(PRINTF_BIN, dir, s);
    if (read_all(dir + "/sphere.vo") != fast_bytes) fail(std::string("the two builds differ on ") + s.name);
    run_figures soft = run_all(SOFT_BIN, dir, s);
    if (read_all(dir + "/sphere.vo") != fast_bytes) fail(std::string("the soft build differs on ") + s.name);
    scenario empty = s;
    empty.answers = s.empty_answers;
    run_figures start = run_all(FAST_BIN, dir, empty);
    if (start.records != 0) fail(std::string("the run without records writes records on ") + s.name);
    floor_figures bytes = floor_once(fast_bytes, dir + "/sphere.vo", s.angles, s.runs);
    double slowest = fast.seconds;
    for (int i = 1; i < repeat; ++i) {
      const run_figures again = run_all(FAST_BIN, dir, s);
      slowest = std::max(slowest, again.seconds);
      if (again.seconds < fast.seconds) fast = again;
      const run_figures baseline_again = run_all(PRINTF_BIN, dir, s);
      if (baseline_again.seconds < baseline.seconds) baseline = baseline_again;
      soft.seconds = std::min(soft.seconds, run_all(SOFT_BIN, dir, s).seconds);
      start.seconds = std::min(start.seconds, run_all(FAST_BIN, dir, empty).seconds);
      const floor_figures bytes_again = floor_once(fast_bytes, dir + "/sphere.vo", s.angles, s.runs);
      bytes.write_seconds = std::min(bytes.write_seconds, bytes_again.write_seconds);
      bytes.sine_seconds = std::min(bytes.sine_seconds, bytes_again.sine_seconds);
    }
    const double floor = start.seconds + bytes.write_seconds;
    const double limit = floor + bytes.sine_seconds;
    std::printf("%-18s %10lld %13.0f %13.0f %7.1fx %8.3f %8.3f %8.3f %8.2fx %8.2fx %6.2fx\n", s.name,
                fast.records, fast.records / fast.seconds, baseline.records / baseline.seconds,
                baseline.seconds / fast.seconds, fast.seconds, floor, limit, fast.seconds / floor,
                fast.seconds / limit, slowest / fast.seconds);
    std::fflush(stdout);
    soft_ratios.emplace_back(s.name, soft.seconds / fast.seconds);
  }

  // The software extended format's cost: its time over the build's own.
  std::printf("soft extended format, time against the build's own:");
  for (const auto& [name, ratio] : soft_ratios) std::printf("  %s %.2fx", name, ratio);
  std::printf("\n");

  // Peak memory of the largest runs, one of 8 million records and those that fill
  // the angle tables, against one of 8 thousand.
  const scenario small{"GRIDS small", "-XT", "g32\n0\n32\n32\n0\n32\n0.5\n0.25\n100\n0 0 0\nG"};
  const std::vector<scenario> large = {
      {"GRIDS 1000 x 1000", "-XT", "g1000\n0\n1000\n1000\n0\n1000\n0.5\n0.25\n100\n0 0 0\nG"},
      {"GRIDS 65535 columns", "-XT", "g1000\n-32768\n32767\n1000\n0\n2\n0.5\n0.25\n100\n0 0 0\nG"},
      {"SPHERES 32767 around", "", "s32767\n30\n0.5\n100\n0 0 0\nS"},
  };
  const run_figures small_run = run_tool(FAST_BIN, dir, small, true);
  std::printf("peak resident size: %lld records %ld KiB", small_run.records, small_run.peak_kib);
  for (const scenario& s : large) {
    if (quick && &s != &large[0]) break;
    const run_figures large_run = run_tool(FAST_BIN, dir, quick ? small : s, true);
    std::printf(", %s %lld records %ld KiB", s.name, large_run.records, large_run.peak_kib);
  }
  std::printf("\n");

  for (const char* name : {"/sphere.vo", "/answers", "/totals", "/peak"}) unlink((dir + name).c_str());
  rmdir(dir.c_str());
  return 0;
}
