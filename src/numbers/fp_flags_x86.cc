// The hardware's exception flags on x86-64 with GCC or Clang: the sticky flags of
// the x87 unit and of SSE, read and cleared without a library call. MinGW's
// <cfenv> asks the processor whether it has SSE (cpuid) on every call, which
// costs more than the reads themselves.
#include "numbers/fp_flags.h"

int hardware_fp_flags() {
  unsigned short x87_status;
  unsigned int sse_status;
  asm volatile("fnstsw %0" : "=m"(x87_status));
  asm volatile("stmxcsr %0" : "=m"(sse_status));
  return int(x87_status | sse_status);
}

// Clears every exception flag of both units; the flags' bits are the low six of the
// x87 status word and of MXCSR alike, the same as numbers/fp_flags.h's. The memory
// clobber keeps the arithmetic that follows from being moved above it.
void clear_hardware_fp_flags() {
  unsigned int sse_control;
  asm volatile("fnclex\n\tstmxcsr %0" : "=m"(sse_control) : : "memory");
  sse_control &= ~0x3Fu;
  asm volatile("ldmxcsr %0" : : "m"(sse_control) : "memory");
}
