// Times the correctly rounded sine and cosine against the C library's over the
// generators' angles (index times a float step), in nanoseconds per call.
//
//   sine_cosine_bench [--quick]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "numbers/sine_cosine.h"

namespace {

// One list of angles is timed through six loop bodies: sine, cosine and both together, first from
// the C library and then from the project's own functions. The table gives nanoseconds per angle
// and the ratio of own to library, so a ratio above 1 means the own function is slower.
const float PI_F = 3.14159274f;

std::vector<double> tool_angles(bool quick) {
  std::vector<double> xs;
  const int counts[] = {3, 4, 10, 12, 36, 90, 100, 360, 1000, 4096};
  for (int n : counts) {
    const float steps[] = {float(2.0 * double(PI_F) / n), float(double(PI_F) / n)};
    // Multiplying in double leaves the rounding error of the float step in the angle. For n = 10,
    // i runs over -10 to 10, 21 angles for each step; with quick it takes only -10, -3 and 4.
    for (float step : steps)
      for (int i = -n; i <= n; i += quick ? 7 : 1) xs.push_back(double(i) * double(step));
  }
  return xs;
}

// The sum of each pass is stored here, as a volatile write cannot be dropped and so the compiler
// must keep the calls being timed.
volatile double sink;

// Best of several timed passes, in ns per argument.
template <typename Body>
double ns_per_call(const std::vector<double>& xs, int passes, Body body) {
  double best = 1e30;
  for (int p = 0; p < passes; ++p) {
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (double x : xs) sum += body(x);
    const auto stop = std::chrono::steady_clock::now();
    sink = sum;
    // The minimum is kept because interruptions only ever add time to a pass.
    best = std::min(best, std::chrono::duration<double, std::nano>(stop - start).count() / xs.size());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::vector<double> xs = tool_angles(quick);
  const int passes = quick ? 2 : 20;

  const double lib_sin = ns_per_call(xs, passes, [](double x) { return std::sin(x); });
  const double lib_cos = ns_per_call(xs, passes, [](double x) { return std::cos(x); });
  const double lib_pair = ns_per_call(xs, passes, [](double x) { return std::sin(x) + std::cos(x); });
  const double own_sin = ns_per_call(xs, passes, [](double x) { return sine(x); });
  const double own_cos = ns_per_call(xs, passes, [](double x) { return cosine(x); });
  const double own_pair = ns_per_call(xs, passes, [](double x) {
    double s, c;
    sine_cosine(x, &s, &c);
    return s + c;
  });

  std::printf("%zu angles, best of %d passes, ns per call\n", xs.size(), passes);
  std::printf("%-14s %10s %10s %8s\n", "", "C library", "own", "ratio");
  std::printf("%-14s %10.1f %10.1f %8.2f\n", "sine", lib_sin, own_sin, own_sin / lib_sin);
  std::printf("%-14s %10.1f %10.1f %8.2f\n", "cosine", lib_cos, own_cos, own_cos / lib_cos);
  std::printf("%-14s %10.1f %10.1f %8.2f\n", "both", lib_pair, own_pair, own_pair / lib_pair);
  return 0;
}
