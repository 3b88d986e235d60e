// The output buffer and the system calls behind it.
#include "output/output_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/system_file.h"
#include "run/run_state.h"

struct output_stream {
  int fd;
  size_t used;
  // Large enough that a run of millions of records costs few system calls, small
  // enough to keep the memory of a run flat.
  char bytes[1 << 18];
};

namespace {

output_stream the_file;

[[noreturn]] void fail_output(const char* what) {
  const int reason = errno;
  std::fflush(stdout);
  std::fprintf(stderr, "orbiform: cannot %s %s: %s\n", what, OUTPUT_NAME, std::strerror(reason));
  std::exit(1);
}

}  // namespace

bool create_output() {
  const int fd = system_file_create(OUTPUT_NAME);
  if (fd < 0) return false;
  the_file.fd = fd;
  the_file.used = 0;
  run.out_file = &the_file;
  return true;
}

void flush_output() {
  const char* p = the_file.bytes;
  size_t left = the_file.used;
  while (left > 0) {
    const long written = system_file_write(the_file.fd, p, left);
    if (written <= 0) fail_output("write");
    p += written;
    left -= size_t(written);
  }
  the_file.used = 0;
}

char* reserve_output(size_t size) {
  if (sizeof the_file.bytes - the_file.used < size) flush_output();
  return the_file.bytes + the_file.used;
}

void commit_output(char* end) { the_file.used = size_t(end - the_file.bytes); }

void write_output_text(const char* text) {
  for (;;) {
    const char* line_end = std::strchr(text, '\n');
    const size_t length = line_end ? size_t(line_end - text) : std::strlen(text);
    char* p = reserve_output(length + 2);
    std::memcpy(p, text, length);
    p += length;
    if (line_end) {
      *p++ = '\r';
      *p++ = '\n';
    }
    commit_output(p);
    if (!line_end) return;
    text = line_end + 1;
  }
}

void close_output() {
  flush_output();
  run.out_file = nullptr;
  if (system_file_close(the_file.fd) != 0) fail_output("close");
}
