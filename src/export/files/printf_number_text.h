// std::to_chars's floating-point texts rebuilt from printf and strtod: the
// shortest digits are the fewest that printf's correctly rounded "%.*e" gives and
// that read back as the value, then laid out as to_chars lays them out. Slower
// than to_chars, and the same bytes (tests/number_text_test.cc holds them to it).
#pragma once

char* printf_shortest_text(char* first, char* last, double value);
char* printf_shortest_text(char* first, char* last, float value);
char* printf_general_text(char* first, char* last, double value, int precision);
