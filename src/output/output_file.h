// The frame of "sphere.vo": the dialect's header, the echo lines of the answers,
// the closing line of the header, and the totals at the end.
#pragma once

#include <cstdint>

// Creates or empties "sphere.vo" and writes the header of the dialect. When the file
// cannot be opened the run ends with the message on standard output and status 1.
void open_output(int16_t ctds);

// One echo line: format's "%c" takes run.echo_lead, its value conversion the value.
void write_echo_line(const char* format);
void write_echo_line(const char* format, int value);
void write_echo_line(const char* format, double value);

void close_echo_block();

// Writes the totals lines of the dialect and closes the file.
void write_trailer(int16_t ctds);
