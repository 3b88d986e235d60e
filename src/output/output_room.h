// Room in the output buffer for what is written next. A full buffer goes to the
// file only after the floating-point stop has settled the bytes in it, so no byte
// of a failed computation reaches the file.
#pragma once

#include <cstddef>

#include "output/output_stream.h"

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
