// The prompt operations over the console and the answer grammar.
#include "run/prompts.h"

#include <cstring>

#include "run/answer_parsing.h"
#include "run/console.h"
#include "run/run_state.h"

namespace {

// The result points into the shared run.input_line, so it must be parsed before the next prompt
// overwrites it.
const char* read_answer(const char* prompt) {
  console_write(prompt);
  console_read_line(run.input_line, sizeof run.input_line);
  return run.input_line;
}

}  // namespace

// A blank answer keeps the caller's preset value; 70000 wraps to 4464.
void ask_int(const char* prompt, int16_t* target) { scan_int16(read_answer(prompt), target); }

void ask_float(const char* prompt, float* target) { scan_float(read_answer(prompt), target); }

void ask_xyz(const char* prompt, float* x, float* y, float* z) { scan_xyz(read_answer(prompt), x, y, z); }

char ask_key(const char* prompt, const char* accepted, bool echo) {
  for (;;) {
    console_write(prompt);
    const int key = console_read_key(echo);
    // The range test comes first because strchr also finds the terminating '\0', which key 0 or
    // NO_CHARACTER_KEY (256), converted to char, would match.
    if (key > 0 && key < 256 && std::strchr(accepted, key) != nullptr) return char(key);
  }
}

char ask_choice(const char* prompt, const char* accepted) { return ask_key(prompt, accepted, true); }
