// The numbers' texts found with printf, where the standard library has no
// floating-point std::to_chars (emscripten's libc++).
#include "export/files/number_text.h"
#include "export/files/printf_number_text.h"

char* shortest_text(char* first, char* last, double value) {
  return printf_shortest_text(first, last, value);
}

char* shortest_text(char* first, char* last, float value) { return printf_shortest_text(first, last, value); }

char* general_text(char* first, char* last, double value, int precision) {
  return printf_general_text(first, last, value, precision);
}
