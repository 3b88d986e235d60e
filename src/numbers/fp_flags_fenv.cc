// The hardware's exception flags through <cfenv>, on every machine without the
// x86 inline read (numbers/fp_flags_x86.cc), translated to the flags' own bits.
#include <cfenv>

#include "numbers/fp_flags.h"

int hardware_fp_flags() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
  return ((raised & FE_INVALID) != 0 ? FP_FLAG_INVALID : 0) |
         ((raised & FE_DIVBYZERO) != 0 ? FP_FLAG_DIVIDE_BY_ZERO : 0) |
         ((raised & FE_OVERFLOW) != 0 ? FP_FLAG_OVERFLOW : 0) |
         ((raised & FE_UNDERFLOW) != 0 ? FP_FLAG_UNDERFLOW : 0);
}

void clear_hardware_fp_flags() { std::feclearexcept(FE_ALL_EXCEPT); }
