// Floating-point exceptions are detected through sticky flags, which every
// operation raises and none clears: the FPU's, and the software extended format's.
#include "output/fp_stop.h"

#include <cstdio>
#include <cstdlib>

#include "output/output_stream.h"
#include "run/run_state.h"

namespace {

// When one stretch of arithmetic raised several flags, the kind reported is the
// one the shapes' formulas can meet first: a zero count divides before anything
// overflows, and an infinite operand is invalid before its sums would overflow.
const char* fp_error_kind(int flags) {
  if (flags & FP_FLAG_DIVIDE_BY_ZERO) return "Divide by 0";
  if (flags & FP_FLAG_INVALID) return "Domain";
  return "Overflow";
}

}  // namespace

void start_fp_watch() {
  clear_hardware_fp_flags();
  soft_fp_flags = 0;
}

void stop_on_fp_error(int flags) {
  fp_pass_is_exact = true;
  if (run.out_file != nullptr) close_output();
  std::fflush(stdout);
  std::fprintf(stderr, "Floating point error: %s.\nAbnormal program termination\n", fp_error_kind(flags));
  std::exit(3);
}

void settle_fp_stop() {
  const int flags = raised_fp_errors();
  if (flags == 0) return;
  if (fp_pass_is_exact) stop_on_fp_error(flags);
  throw fp_pass_failed{};
}

bool begin_fast_pass() {
  if (raised_fp_errors() != 0) return false;
  fp_pass_is_exact = false;
  return true;
}

void begin_exact_pass() {
  fp_pass_is_exact = true;
  // The fast pass began with the flags clear, so clearing them gives the exact pass
  // the state the fast one began with.
  clear_hardware_fp_flags();
  soft_fp_flags &= ~STOPPING_FP_FLAGS;
  rewind_output();
}
