// The console: text shown at once on standard output, and the two ways of reading
// standard input, a line or a single key. At a terminal a key is taken as it is
// typed; from a pipe or a file a key is one byte and a line runs to "\n".
#pragma once

#include <cstddef>

// What console_read_key returns for a terminal key that sends no character of its
// own (cursor and function keys): refused everywhere, and never echoed.
constexpr int NO_CHARACTER_KEY = 256;

// Sets up the terminal, if standard input is one. Called once, first.
void console_start();

void console_write(const char* text);

// The end of a run that completed: 0 when everything shown reached standard
// output, else 1 with the reason of the first failed write on standard error.
int console_end_status();

// Reads one line without its line end into line, keeping at most size - 1 bytes and
// dropping the rest of a longer line. At end of input the line is empty, now and
// at every later read.
void console_read_line(char* line, size_t size);

// Reads one key at once, with or without echo. At end of input the run ends with a
// message on standard error and exit status 1: a key prompt cannot go on without
// its key.
int console_read_key(bool echo);
