// The floating-point stop: a division by zero, an overflow or an invalid operation
// in the generators' arithmetic ends the run.
#pragma once

// Forgets any floating-point exception raised so far.
void start_fp_watch();

// If a division by zero, an overflow or an invalid operation happened since the
// watch started, flushes what "sphere.vo" holds so far, reports the error on
// standard error and ends the run with status 3. Called before every write that
// follows a computation, so the stop comes before the first record that failed.
void check_fp_stop();
