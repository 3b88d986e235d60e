// Standard input under node, the WebAssembly build's host: the bytes node reads
// from descriptor 0, through its real file system. That file system calls every
// standard stream a terminal yet keeps no terminal modes, so the tool takes its
// input as from a pipe: a key is one byte and a line runs to "\n".
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "run/terminal.h"

const bool CR_IS_PART_OF_LINE_END = false;

bool terminal_attach() { return false; }

// Node reports a standard input left non-blocking as EAGAIN: wait a little and
// read again, as it has no bytes yet, not no more of them.
size_t read_input(char* bytes, size_t size) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, bytes, size);
    if (got >= 0) return size_t(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      usleep(1000);
    } else if (errno != EINTR) {
      return 0;
    }
  }
}

// Never at a terminal, so never called; a key is the next byte.
int terminal_read_key() {
  unsigned char byte;
  return read_input(reinterpret_cast<char*>(&byte), 1) == 1 ? byte : EOF;
}
