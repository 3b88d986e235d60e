// The open "sphere.vo": one large buffer in front of the file, CR LF line ends, and
// the end of the run on a failed write.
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

// Settles the floating-point stop and hands the buffer to the file.
void make_output_room();

// Room for at least size bytes (size at most 4096) at the end of the buffer; the
// caller writes there and hands the end of what it wrote to commit_output.
inline char* reserve_output(size_t size) {
  if (__builtin_expect(sizeof the_output.bytes - the_output.used < size, 0)) make_output_room();
  return the_output.bytes + the_output.used;
}

inline void commit_output(char* end) { the_output.used = size_t(end - the_output.bytes); }

// Writes text with every "\n" as the two bytes CR LF (the file's one line-end rule,
// records.h).
void write_output_text(const char* text);

// Hands everything buffered to the file. A write that fails ends the run with its
// reason on standard error and exit status 1.
void flush_output();

// Starts the file's bytes again for a pass that rebuilds them: the buffer is
// emptied, and as many flushes as were made so far are dropped, not written.
void rewind_output();

// Flushes and closes the file; a failure ends the run as in flush_output.
void close_output();
