// What the progress line asks of the system (progress_system_posix.cc,
// progress_system_win32.cc): whether standard error is a terminal, its width,
// how far a file has been read or written, and an unbuffered write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

bool standard_error_is_terminal();
// Columns of the terminal on standard error, or 80 where it does not say.
size_t terminal_width();
// The system's position in file: may be asked from another thread than the
// one reading it. False where file has none (a pipe).
bool system_position(std::FILE* file, uint64_t& position);
// The bytes file holds now, holes left out where the system tells them; false
// where that cannot be known.
bool system_size(std::FILE* file, uint64_t& size);
// Writes bytes to standard error at once; safe in a signal handler.
void write_standard_error(const char* bytes, size_t size);
// Keeps the signals that end the export off the calling thread, so that their
// handler never interrupts a line half drawn on it and waits for itself.
void hold_signals_on_this_thread();
