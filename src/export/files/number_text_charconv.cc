// The numbers' texts from the standard library's floating-point std::to_chars.
#include <charconv>

#include "export/files/number_text.h"

// Passes the value to std::to_chars and returns its end pointer, the only mark of the text's
// length: no terminating zero is written.
char* shortest_text(char* first, char* last, double value) { return std::to_chars(first, last, value).ptr; }

char* shortest_text(char* first, char* last, float value) { return std::to_chars(first, last, value).ptr; }

// Precision counts significant digits: with 3, 1234.5 becomes 1.23e+03.
char* general_text(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::general, precision).ptr;
}
