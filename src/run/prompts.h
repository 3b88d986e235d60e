// The questions of the dialogue: three numeric prompts that read one typed line and
// one key prompt that asks until an accepted key is pressed.
#pragma once

#include <cstdint>

// Each prints its prompt, reads one line into run.input_line and stores what it
// reads as "%d", "%f" or "%f %f %f"; a target whose number cannot be read keeps
// its value.
void ask_int(const char* prompt, int16_t* target);
void ask_float(const char* prompt, float* target);
void ask_xyz(const char* prompt, float* x, float* y, float* z);

// Prints the prompt and reads one key with echo, again and again until the key is
// one of the accepted characters; returns it.
char ask_choice(const char* prompt, const char* accepted);

// The same loop with or without echo; the menu reads its key without.
char ask_key(const char* prompt, const char* accepted, bool echo);
