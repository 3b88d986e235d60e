// The output buffer and the system calls behind it.
#include "output/output_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/system_file.h"
#include "run/run_state.h"

// Collects output in one global buffer and counts its flushes, so that a second pass, whose
// flushes must fall at the same bytes, can rebuild what the first one wrote without writing it
// twice.
output_stream the_output;

namespace {

[[noreturn]] void fail_output(const char* what) {
  // Saved first, because fflush may change errno.
  const int reason = errno;
  std::fflush(stdout);
  std::fprintf(stderr, "orbiform: cannot %s %s: %s\n", what, OUTPUT_NAME, std::strerror(reason));
  std::exit(1);
}

}  // namespace

bool create_output() {
  // Still open in a second pass, so the bytes already flushed are not truncated away.
  if (!the_output.open) {
    const int fd = system_file_create(OUTPUT_NAME);
    if (fd < 0) return false;
    the_output.fd = fd;
    the_output.open = true;
  }
  the_output.used = 0;
  run.out_file = &the_output;
  return true;
}

void flush_output() {
  the_output.flushes += 1;
  // After 3 flushes and a rewind, flushes 1 to 3 only empty the buffer and the fourth writes.
  if (the_output.flushes <= the_output.flushes_to_drop) {
    the_output.used = 0;
    return;
  }
  const char* p = the_output.bytes;
  size_t left = the_output.used;
  // One write may take only part of the bytes.
  while (left > 0) {
    const long written = system_file_write(the_output.fd, p, left);
    if (written <= 0) fail_output("write");
    p += written;
    left -= size_t(written);
  }
  the_output.used = 0;
}

void rewind_output() {
  the_output.flushes_to_drop = the_output.flushes;
  the_output.flushes = 0;
  the_output.used = 0;
}

void close_output() {
  flush_output();
  run.out_file = nullptr;
  the_output.open = false;
  if (system_file_close(the_output.fd) != 0) fail_output("close");
}
