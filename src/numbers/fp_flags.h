// The sticky floating-point exception flags, the hardware's and the software's,
// in bits of their own that are the same on every machine: raised by the
// arithmetic, cleared only by whoever watches them (output/fp_stop.h).
#pragma once

// The bits: those of the x87 status word and of MXCSR, which the x86 read returns
// as they are.
constexpr int FP_FLAG_INVALID = 0x01;
constexpr int FP_FLAG_DIVIDE_BY_ZERO = 0x04;
constexpr int FP_FLAG_OVERFLOW = 0x08;
constexpr int FP_FLAG_UNDERFLOW = 0x10;

// The flags raised in software: by the software extended format and its double
// shortcuts, where the machine's own arithmetic would raise them in its flags or
// where the machine keeps none.
inline int soft_fp_flags = 0;

inline void raise_soft_fp_flags(int flags) { soft_fp_flags |= flags; }

// The hardware's flags: the x87 unit's and SSE's status words read inline where
// the compiler takes that assembly (fp_flags_x86.cc), <cfenv>'s where it names the
// flags (fp_flags_fenv.cc), and none on a machine without them, WebAssembly's
// (fp_flags_software.cc: every flag is then raised in software). The build
// compiles one of the three.
int hardware_fp_flags();
void clear_hardware_fp_flags();
