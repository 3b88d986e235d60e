// A machine that keeps no floating-point exception flags (WebAssembly): the
// hardware's are never raised, and the arithmetic the stop watches raises its
// flags in software (numbers/soft_ext80.h and its double shortcuts).
#include "numbers/fp_flags.h"

int hardware_fp_flags() { return 0; }

void clear_hardware_fp_flags() {}
