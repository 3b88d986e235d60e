// The floating-point stop: a division by zero, an overflow or an invalid operation
// in the generators' arithmetic ends the run.
#pragma once

#include <cfenv>

#include "run/soft_fp_flags.h"
#include FP_FLAGS_HEADER

// Forgets any floating-point exception raised so far.
void start_fp_watch();

// Flushes what "sphere.vo" holds, reports the error on standard error and ends the
// run with status 3.
[[noreturn]] void stop_on_fp_error(int flags);

// The flags raised since the watch started: the hardware's, read as the build
// chose (fp_flags_x86.h or fp_flags_fenv.h), and those of the software extended
// format, which stay zero where the hardware format is used.
inline int raised_fp_errors() {
  return (hardware_fp_flags() | soft_fp_flags) & (FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
}

// Stops the run if a division by zero, an overflow or an invalid operation happened
// since the watch started. Called before every write that follows a computation,
// so the stop comes before the first record whose computation failed.
inline void check_fp_stop() {
  const int flags = raised_fp_errors();
  if (__builtin_expect(flags != 0, 0)) stop_on_fp_error(flags);
}
