// A write at a given place in a file, beside its sequential writes; the build
// picks the system's way (write_at_posix.cc, write_at_win32.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Writes all of bytes at offset of file, an unbuffered stream, leaving the
// stream's own position where it was. False with errno set when it fails.
bool write_at(std::FILE* file, uint64_t offset, const char* bytes, size_t size);
