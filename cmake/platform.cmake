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
# compiler takes that assembly, <cfenv> where it names the flags, and flags raised
# in software alone where the machine keeps none (WebAssembly's <cfenv> names
# none, and its fetestexcept returns 0). "software" can be forced, to try that
# path on any machine.
set(ORBIFORM_FP_FLAGS auto CACHE STRING "Where the floating-point stop reads its flags: auto or software")
set_property(CACHE ORBIFORM_FP_FLAGS PROPERTY STRINGS auto software)
check_cxx_source_compiles([[
int main() {
  unsigned short x87_status;
  unsigned int sse_status;
  asm volatile("fnstsw %0" : "=m"(x87_status));
  asm volatile("stmxcsr %0" : "=m"(sse_status));
  return int(x87_status | sse_status);
}
]] ORBIFORM_HAVE_X86_FP_STATUS)
check_cxx_source_compiles([[
#include <cfenv>
static_assert(FE_INVALID != 0 && FE_DIVBYZERO != 0 && FE_OVERFLOW != 0, "no exception flags");
int main() { return std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }
]] ORBIFORM_HAVE_FENV_FLAGS)
if(NOT ORBIFORM_FP_FLAGS MATCHES "^(auto|software)$")
  message(FATAL_ERROR "ORBIFORM_FP_FLAGS must be auto or software, not '${ORBIFORM_FP_FLAGS}'")
endif()
if(ORBIFORM_FP_FLAGS STREQUAL "software" OR NOT (ORBIFORM_HAVE_X86_FP_STATUS OR ORBIFORM_HAVE_FENV_FLAGS))
  set(ORBIFORM_FP_FLAGS_SOURCE src/numbers/fp_flags_software.cc)
  # The hardware format's roundings raise only the hardware's flags.
  if(ORBIFORM_EXTENDED_CHOSEN STREQUAL "hardware")
    if(ORBIFORM_EXTENDED STREQUAL "hardware")
      message(FATAL_ERROR "ORBIFORM_EXTENDED=hardware needs the hardware's floating-point flags")
    endif()
    set(ORBIFORM_EXTENDED_CHOSEN soft)
    message(STATUS "Extended format: soft, as the flags are raised in software")
  endif()
elseif(ORBIFORM_HAVE_X86_FP_STATUS)
  set(ORBIFORM_FP_FLAGS_SOURCE src/numbers/fp_flags_x86.cc)
else()
  set(ORBIFORM_FP_FLAGS_SOURCE src/numbers/fp_flags_fenv.cc)
endif()
message(STATUS "Floating-point flags: ${ORBIFORM_FP_FLAGS_SOURCE}")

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

# The exporter's number texts: the standard library's floating-point to_chars
# where it has one, printf's search where it has none (emscripten's libc++).
check_cxx_source_compiles([[
#include <charconv>
int main() {
  char text[32];
  return int(std::to_chars(text, text + 32, 0.5).ptr - text) + int(std::to_chars(text, text + 32, 0.5f).ptr - text);
}
]] ORBIFORM_HAVE_FLOAT_TO_CHARS)
if(ORBIFORM_HAVE_FLOAT_TO_CHARS)
  set(ORBIFORM_NUMBER_TEXT_SOURCE src/export/files/number_text_charconv.cc)
else()
  set(ORBIFORM_NUMBER_TEXT_SOURCE src/export/files/number_text_printf.cc)
endif()

# An interface library that hands a target the extended format given, hardware or
# soft, as the directory of its ext80_format.h: the benchmark also builds the tool
# with the software one.
function(orbiform_ext80_library name ext80)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src/numbers/${ext80})
endfunction()
orbiform_ext80_library(orbiform_ext80 ${ORBIFORM_EXTENDED_CHOSEN})

# The terminal side of the console: node's where the compiler builds for
# emscripten's runtime (its programs run under node), the system's otherwise.
check_cxx_source_compiles([[
#include <emscripten.h>
int main() { return int(emscripten_get_now()); }
]] ORBIFORM_HAVE_EMSCRIPTEN_RUNTIME)
if(ORBIFORM_HAVE_EMSCRIPTEN_RUNTIME)
  set(ORBIFORM_TERMINAL_SOURCE src/run/terminal_node.cc)
  # The exporter's progress line needs to tell a terminal from a file, which
  # emscripten's file systems do not.
  set(ORBIFORM_STDERR_TERMINAL_SOURCE src/export/files/stderr_terminal_none.cc)
else()
  set(ORBIFORM_TERMINAL_SOURCE src/run/terminal_${ORBIFORM_PLATFORM}.cc)
  set(ORBIFORM_STDERR_TERMINAL_SOURCE src/export/files/stderr_terminal_posix.cc)
endif()

# WebAssembly programs run by node: the real file system, the module compiled as
# it loads (node's fetch takes no file path), main on a thread of its own in the
# programs that start threads so that the JavaScript thread serves their system
# calls, the exit status the program's, the process's environment, and FIFOs read and written as pipes
# (cmake/node/). Node ends the process on SIGINT, SIGTERM and SIGHUP before the
# program's own handlers could run: an interrupted export leaves its unfinished
# file. (A handler run from node's thread would wait there behind a read that
# blocks it, from a FIFO, say.) A browser target sets ORBIFORM_BROWSER on itself
# and gets none of these.
if(ORBIFORM_HAVE_EMSCRIPTEN_RUNTIME)
  set(ORBIFORM_NODE_LINK_OPTIONS
    -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sDEFAULT_PTHREAD_STACK_SIZE=8MB
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/cmake/node/environment.js"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/cmake/node/unseekable_files.js")
  add_link_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:ORBIFORM_BROWSER>>>:${ORBIFORM_NODE_LINK_OPTIONS}>")
  # The tool starts no thread: its main stays on node's thread, which spares the
  # start of a worker and the hand-over of every system call.
  set(threadless orbiform$<SEMICOLON>orbiform_printf_baseline$<SEMICOLON>orbiform_soft)
  add_link_options("$<$<NOT:$<OR:$<BOOL:$<TARGET_PROPERTY:ORBIFORM_BROWSER>>,$<IN_LIST:$<TARGET_PROPERTY:NAME>,${threadless}>>>:-sPROXY_TO_PTHREAD=1>")
endif()
