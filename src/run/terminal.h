// The terminal behind standard input, when there is one: one-key mode for key reads,
// and the user's own modes back on every way out of the program (normal end, the
// stops, Ctrl-C and other ending signals) and while it is suspended by Ctrl-Z.
#pragma once

// If standard input is a terminal, saves its modes and installs the handlers that
// restore them; returns whether it is one.
bool terminal_attach();

// One-key mode: each byte is delivered as it is typed, without echo. The keys that
// send signals (Ctrl-C, Ctrl-Z, Ctrl-\) keep doing so.
void terminal_key_mode(bool on);

// The byte the terminal's end-of-file key (usually Ctrl-D) sends in one-key mode.
int terminal_eof_byte();

// Whether a byte can be read from standard input within the given milliseconds.
bool terminal_input_within(int milliseconds);
