// A number's text as std::to_chars writes it: the shortest that reads back as the
// same value, or a given count of significant digits. The build chooses the
// standard library's (number_text_charconv.cc), or printf's search where that
// library has no floating-point to_chars (number_text_printf.cc).
#pragma once

// Writes the text at first, which has room up to last (enough for any value's:
// 24 bytes); returns its end.
char* shortest_text(char* first, char* last, double value);
char* shortest_text(char* first, char* last, float value);

// As std::to_chars with std::chars_format::general and this precision.
char* general_text(char* first, char* last, double value, int precision);
