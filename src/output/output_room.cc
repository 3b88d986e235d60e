// The way into the output buffer: the stop's settling before a flush, and texts
// with their line ends made CR LF.
#include "output/output_room.h"

#include <cstring>

#include "output/fp_stop.h"

void make_output_room() {
  settle_fp_stop();
  flush_output();
}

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
