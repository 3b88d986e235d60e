// Standard input is read through one buffer shared by line and key reads, so a key
// and the Enter typed after it are taken apart exactly as they were typed. At a
// terminal the terminal side takes a key itself, and the buffer is empty then.
#include "run/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/terminal.h"

namespace {

bool at_terminal = false;
bool input_ended = false;
char input[4096];
size_t input_next = 0;
size_t input_end = 0;
int output_error = 0;  // the errno of the first write to standard output that failed

// Hands on what is shown, keeping the first failure's reason.
void show_now() {
  errno = 0;
  if (std::fflush(stdout) != 0 && output_error == 0) output_error = errno != 0 ? errno : EIO;
}

// The next byte of standard input, or EOF.
int next_byte() {
  if (input_next == input_end) {
    if (input_ended) return EOF;
    const size_t got = read_input(input, sizeof input);
    if (got == 0) {
      input_ended = true;
      return EOF;
    }
    input_next = 0;
    input_end = got;
  }
  return static_cast<unsigned char>(input[input_next++]);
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
  show_now();
}

int console_end_status() {
  show_now();
  if (output_error == 0 && std::ferror(stdout)) output_error = EIO;
  if (output_error == 0) return 0;
  std::fprintf(stderr, "orbiform: cannot write to standard output: %s\n", std::strerror(output_error));
  return 1;
}

void console_read_line(char* line, size_t size) {
  size_t length = 0;
  bool kept_cr = false;
  int c;
  while ((c = next_byte()) != EOF && c != '\n') {
    kept_cr = false;
    if (length + 1 < size) {
      line[length++] = char(c);
      kept_cr = c == '\r';
    }
  }
  if (c == '\n' && kept_cr && CR_IS_PART_OF_LINE_END) --length;
  line[length] = '\0';
}

int console_read_key(bool echo) {
  int key;
  if (at_terminal && !input_ended) {
    key = terminal_read_key();
    if (key == EOF) input_ended = true;
  } else {
    key = next_byte();
  }
  if (key == EOF) stop_at_end_of_input();
  if (echo && key != NO_CHARACTER_KEY) {
    std::putchar(key);
    show_now();
  }
  return key;
}
