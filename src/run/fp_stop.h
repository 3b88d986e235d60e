// The floating-point stop: a division by zero, an overflow or an invalid operation
// in the generators' arithmetic ends the run.
#pragma once

#include <cfenv>

// Forgets any floating-point exception raised so far.
void start_fp_watch();

// Flushes what "sphere.vo" holds, reports the error on standard error and ends the
// run with status 3.
[[noreturn]] void stop_on_fp_error(int flags);

// The sticky exception flags of the x87 unit and of SSE, read without a library
// call: the test runs before every record.
inline int raised_fp_errors() {
  unsigned short x87_status;
  unsigned int sse_status;
  asm volatile("fnstsw %0" : "=m"(x87_status));
  asm volatile("stmxcsr %0" : "=m"(sse_status));
  return int(x87_status | sse_status) & (FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
}

// Stops the run if a division by zero, an overflow or an invalid operation happened
// since the watch started. Called before every write that follows a computation,
// so the stop comes before the first record whose computation failed.
inline void check_fp_stop() {
  const int flags = raised_fp_errors();
  if (__builtin_expect(flags != 0, 0)) stop_on_fp_error(flags);
}
