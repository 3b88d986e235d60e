// Standard input is read through one buffer shared by line and key reads, so a key
// and the Enter typed after it are taken apart exactly as they were typed.
#include "run/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "run/terminal.h"

namespace {

bool at_terminal = false;
bool input_ended = false;
char input[4096];
size_t input_next = 0;
size_t input_end = 0;

// The next byte of standard input, or EOF. At a terminal a read asks for at most
// want bytes, so that a key read leaves what was typed after the key to the
// terminal's own line editing.
int next_byte(size_t want) {
  if (input_next == input_end) {
    if (input_ended) return EOF;
    ssize_t got;
    do got = read(STDIN_FILENO, input, at_terminal ? want : sizeof input);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
      input_ended = true;
      return EOF;
    }
    input_next = 0;
    input_end = size_t(got);
  }
  return static_cast<unsigned char>(input[input_next++]);
}

// A cursor or function key sends ESC and its sequence at once: take them all as
// one key, and a lone ESC likewise.
void skip_escape_sequence() {
  if (!terminal_input_within(30)) return;
  const int kind = next_byte(1);
  if (kind != '[' && kind != 'O') return;
  while (terminal_input_within(30)) {
    const int c = next_byte(1);
    const bool final_byte = c >= 0x40 && c <= 0x7e;
    if (c == EOF || final_byte || kind == 'O') return;
  }
}

[[noreturn]] void stop_at_end_of_input() {
  // At a terminal the message goes on a line of its own, below the prompt.
  if (at_terminal) std::putchar('\n');
  std::fflush(stdout);
  std::fputs("orbiform: input ended before the answers were complete\n", stderr);
  std::exit(1);
}

}  // namespace

void console_start() { at_terminal = terminal_attach(); }

void console_write(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void console_read_line(char* line, size_t size) {
  size_t length = 0;
  for (int c = next_byte(sizeof input); c != EOF && c != '\n'; c = next_byte(sizeof input)) {
    if (length + 1 < size) line[length++] = char(c);
  }
  line[length] = '\0';
}

int console_read_key(bool echo) {
  if (at_terminal) terminal_key_mode(true);
  int key = next_byte(1);
  if (at_terminal) {
    if (key == terminal_eof_byte()) {
      input_ended = true;
      key = EOF;
    }
    if (key == 0x1b) {
      skip_escape_sequence();
      key = NO_CHARACTER_KEY;
    }
    terminal_key_mode(false);
  }
  if (key == EOF) stop_at_end_of_input();
  if (echo && key != NO_CHARACTER_KEY) {
    std::putchar(key);
    std::fflush(stdout);
  }
  return key;
}
