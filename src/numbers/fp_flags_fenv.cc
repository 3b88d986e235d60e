// The hardware's exception flags through <cfenv>, on every machine without the
// x86 inline read (numbers/fp_flags_x86.cc).
#include <cfenv>

#include "numbers/fp_flags.h"

int hardware_fp_flags() { return std::fetestexcept(FE_ALL_EXCEPT); }

void clear_hardware_fp_flags() { std::feclearexcept(FE_ALL_EXCEPT); }
