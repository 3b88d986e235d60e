# The machine-dependent choices, each decided by what the target compiler accepts,
# never by the processor's name. Each picks a directory whose header the code
# includes by its one name (ext80_format.h, wide_uint.h) or a source that defines
# a header's functions (numbers/fp_flags.h).
include(CheckCXXSourceCompiles)

# The formulas' extended format: the hardware's long double where it is the 80-bit
# format, the software one elsewhere; either can be forced.
set(ORBIFORM_EXTENDED auto CACHE STRING "The formulas' extended format: auto, hardware or soft")
set_property(CACHE ORBIFORM_EXTENDED PROPERTY STRINGS auto hardware soft)
check_cxx_source_compiles([[
#include <cfloat>
static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384, "not the 80-bit format");
int main() { return 0; }
]] ORBIFORM_LONG_DOUBLE_IS_80_BIT)
if(ORBIFORM_EXTENDED STREQUAL "auto")
  if(ORBIFORM_LONG_DOUBLE_IS_80_BIT)
    set(ORBIFORM_EXTENDED_CHOSEN hardware)
  else()
    set(ORBIFORM_EXTENDED_CHOSEN soft)
  endif()
elseif(ORBIFORM_EXTENDED STREQUAL "hardware")
  if(NOT ORBIFORM_LONG_DOUBLE_IS_80_BIT)
    message(FATAL_ERROR "ORBIFORM_EXTENDED=hardware: this compiler's long double is not the 80-bit format")
  endif()
  set(ORBIFORM_EXTENDED_CHOSEN hardware)
elseif(ORBIFORM_EXTENDED STREQUAL "soft")
  set(ORBIFORM_EXTENDED_CHOSEN soft)
else()
  message(FATAL_ERROR "ORBIFORM_EXTENDED must be auto, hardware or soft, not '${ORBIFORM_EXTENDED}'")
endif()
message(STATUS "Extended format: ${ORBIFORM_EXTENDED_CHOSEN}")

# The floating-point watch: the x87 and SSE status words read inline where the
# compiler takes that assembly, <cfenv> elsewhere.
check_cxx_source_compiles([[
int main() {
  unsigned short x87_status;
  unsigned int sse_status;
  asm volatile("fnstsw %0" : "=m"(x87_status));
  asm volatile("stmxcsr %0" : "=m"(sse_status));
  return int(x87_status | sse_status);
}
]] ORBIFORM_HAVE_X86_FP_STATUS)
if(ORBIFORM_HAVE_X86_FP_STATUS)
  set(ORBIFORM_FP_FLAGS_SOURCE src/numbers/fp_flags_x86.cc)
else()
  set(ORBIFORM_FP_FLAGS_SOURCE src/numbers/fp_flags_fenv.cc)
endif()

# The software format's 128-bit products: the compiler's own type where it has one.
check_cxx_source_compiles([[
int main() {
  unsigned __int128 product = static_cast<unsigned __int128>(3) << 64;
  return int(product >> 64) - 3;
}
]] ORBIFORM_HAVE_INT128)
if(ORBIFORM_HAVE_INT128)
  set(ORBIFORM_WIDE_UINT_DIR src/numbers/int128)
else()
  set(ORBIFORM_WIDE_UINT_DIR src/numbers/portable)
endif()

# An interface library that hands a target the extended format given, hardware or
# soft, as the directory of its ext80_format.h: the benchmark also builds the tool
# with the software one.
function(orbiform_ext80_library name ext80)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src/numbers/${ext80})
endfunction()
orbiform_ext80_library(orbiform_ext80 ${ORBIFORM_EXTENDED_CHOSEN})
