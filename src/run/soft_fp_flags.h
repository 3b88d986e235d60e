// The sticky exception flags of the software extended arithmetic, its counterpart
// of the FPU's status word: set by an operation that raises, cleared only by the
// floating-point watch. The bits are those of <cfenv>.
#pragma once

#include <cfenv>

inline int soft_fp_flags = 0;

inline void raise_soft_fp_flags(int flags) { soft_fp_flags |= flags; }
