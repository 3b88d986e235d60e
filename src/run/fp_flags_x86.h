// The hardware's exception flags on x86-64 with GCC or Clang: the sticky flags of
// the x87 unit and of SSE, read without a library call, since the test runs before
// every record.
#pragma once

#include <cfenv>

inline int hardware_fp_flags() {
  unsigned short x87_status;
  unsigned int sse_status;
  asm volatile("fnstsw %0" : "=m"(x87_status));
  asm volatile("stmxcsr %0" : "=m"(sse_status));
  return int(x87_status | sse_status);
}
