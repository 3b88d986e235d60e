// The open "sphere.vo": one large buffer in front of the file, CR LF line ends, and
// the end of the run on a failed write.
#pragma once

#include <cstddef>

constexpr const char* OUTPUT_NAME = "sphere.vo";

// Creates or empties "sphere.vo" in the current directory and makes it run.out_file.
// Returns false when the file cannot be opened.
bool create_output();

// Room for at least size bytes (size at most 4096) at the end of the buffer; the
// caller writes there and hands the end of what it wrote to commit_output.
char* reserve_output(size_t size);
void commit_output(char* end);

// Writes text with every "\n" as the two bytes CR LF (the file's one line-end rule,
// records.h).
void write_output_text(const char* text);

// Hands everything buffered to the file. A write that fails ends the run with its
// reason on standard error and exit status 1.
void flush_output();

// Flushes and closes the file; a failure ends the run as in flush_output.
void close_output();
