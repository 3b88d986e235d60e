// The sticky floating-point exception flags, the hardware's and the software
// extended format's, in <cfenv>'s bits: raised by the arithmetic, cleared only
// by whoever watches them (output/fp_stop.h).
#pragma once

#include <cfenv>

// The software extended format's flags, its counterpart of the FPU's status word;
// they stay zero where the hardware format is used.
inline int soft_fp_flags = 0;

inline void raise_soft_fp_flags(int flags) { soft_fp_flags |= flags; }

// The hardware's flags: the x87 unit's and SSE's status words read inline where
// the compiler takes that assembly (fp_flags_x86.cc), <cfenv> elsewhere
// (fp_flags_fenv.cc); the build compiles one of the two.
int hardware_fp_flags();
void clear_hardware_fp_flags();
