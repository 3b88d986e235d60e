// The system side of the console: standard input's bytes, and the terminal (the
// console window on Windows) behind it when there is one, with the user's own modes
// back on every way out of the program.
#pragma once

#include <cstddef>

// Whether a "\r" right before a line's "\n" is part of the line end: on systems
// whose text files end their lines with CR LF.
extern const bool CR_IS_PART_OF_LINE_END;

// If standard input is a terminal, saves its modes and installs the handlers that
// restore them; returns whether it is one.
bool terminal_attach();

// Reads at most size bytes of standard input, as many as are there; 0 at its end or
// on an error. At a terminal a read returns at most one line, edited by the
// terminal itself.
size_t read_input(char* bytes, size_t size);

// At a terminal: one key, taken as it is typed and without echo. Returns its byte,
// NO_CHARACTER_KEY (console.h) for a key that sends no character of its own, or EOF
// for the end-of-file key. Ctrl-C keeps ending the run.
int terminal_read_key();
