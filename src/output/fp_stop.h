// The floating-point stop: a division by zero, an overflow or an invalid operation
// in the generators' arithmetic ends the run before the first record whose
// computation raised it.
//
// Reading the exception flags stalls the floating-point pipeline, too dear before
// every record. So a shape's file is written in a fast pass that reads them only
// where its bytes are about to leave for the file: before the file is created,
// before each flush of the output buffer, and at the end. The flags are sticky, so
// clear flags there mean that every record up to that point was computed cleanly.
// When they are raised, nothing after the last clean flush has reached the file,
// and the same writing runs again from the same state in an exact pass, which
// checks before every record and stops where checking one by one always would;
// the bytes the fast pass already flushed are rebuilt and dropped, not written again.
#pragma once

#include "numbers/fp_flags.h"
#include "run/run_state.h"

// Forgets any floating-point exception raised so far.
void start_fp_watch();

// Flushes what "sphere.vo" holds, reports the error on standard error and ends the
// run with status 3.
[[noreturn]] void stop_on_fp_error(int flags);

// The exceptions that stop a run; inexact and underflow are the formulas' daily lot.
constexpr int STOPPING_FP_FLAGS = FP_FLAG_DIVIDE_BY_ZERO | FP_FLAG_OVERFLOW | FP_FLAG_INVALID;

// The flags raised since the watch started, the hardware's and the software
// extended format's (numbers/fp_flags.h).
inline int raised_fp_errors() { return (hardware_fp_flags() | soft_fp_flags) & STOPPING_FP_FLAGS; }

// False only during a fast pass; outside the passes every check is exact.
inline bool fp_pass_is_exact = true;

// Stops the run if a division by zero, an overflow or an invalid operation happened
// since the watch started. Called before every record that carries computed
// numbers; the fast pass leaves the test to settle_fp_stop.
inline void check_fp_stop() {
  if (__builtin_expect(!fp_pass_is_exact, 1)) return;
  const int flags = raised_fp_errors();
  if (__builtin_expect(flags != 0, 0)) stop_on_fp_error(flags);
}

// Thrown out of a fast pass whose flags were raised.
struct fp_pass_failed {};

// Where bytes are about to leave for the file: stops the run in an exact pass,
// throws fp_pass_failed in a fast one, when a flag was raised.
void settle_fp_stop();

// Returns false, and starts nothing, when a flag is raised already.
bool begin_fast_pass();
// After a failed fast pass: clears the flags it raised, drops what it left in the
// output buffer, and has the flushes it made rebuilt without being written.
void begin_exact_pass();

// Writes a shape's file with write, which must write the same bytes from the same
// run state each time it is called: first fast, and again exactly if its flags
// were raised. A stop ends the run inside.
template <typename Write>
void write_with_fp_stop(const Write& write) {
  const run_state at_start = run;
  if (begin_fast_pass()) {
    try {
      write();
      settle_fp_stop();
      fp_pass_is_exact = true;
      return;
    } catch (const fp_pass_failed&) {
      run = at_start;
      begin_exact_pass();
    }
  }
  write();
  settle_fp_stop();
}
