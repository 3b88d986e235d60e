// The system calls behind "sphere.vo": the file's bytes go out exactly as given,
// with no line-end translation. Failures set errno.
#pragma once

#include <cstddef>

// Creates or empties the file for writing; its descriptor, or -1.
int system_file_create(const char* name);

// Writes some of the bytes, at least one; the number written, or -1.
long system_file_write(int fd, const char* bytes, size_t size);

// 0, or -1.
int system_file_close(int fd);
