// The hardware's exception flags through <cfenv>, on every machine without the
// x86 inline read.
#pragma once

#include <cfenv>

inline int hardware_fp_flags() { return std::fetestexcept(FE_ALL_EXCEPT); }

inline void clear_hardware_fp_flags() { std::feclearexcept(FE_ALL_EXCEPT); }
