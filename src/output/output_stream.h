// The open "sphere.vo": one large buffer in front of the file, and the end of the
// run on a failed write. What goes into the buffer goes through output/output_room.h,
// which has the floating-point stop settle the bytes before they leave.
#pragma once

#include <cstddef>

constexpr const char* OUTPUT_NAME = "sphere.vo";

struct output_stream {
  int fd;
  bool open;
  size_t used;
  long flushes;          // made by this pass
  long flushes_to_drop;  // made by a pass before, rebuilt now and not written again
  // Large enough that a run of millions of records costs few system calls, small
  // enough to keep the memory of a run flat.
  char bytes[1 << 18];
};

extern output_stream the_output;

// Creates or empties "sphere.vo" in the current directory and makes it run.out_file;
// in a pass after the first, takes up the file that pass opened. Returns false
// when the file cannot be opened.
bool create_output();

// Hands everything buffered to the file. A write that fails ends the run with its
// reason on standard error and exit status 1.
void flush_output();

// Starts the file's bytes again for a pass that rebuilds them: the buffer is
// emptied, and as many flushes as were made so far are dropped, not written.
void rewind_output();

// Flushes and closes the file; a failure ends the run as in flush_output.
void close_output();
