// Numbers of a "sphere.vo" read from their text: its decimals and its counts.
#pragma once

#include <string_view>

// Reads the whole of word as a finite double, with exactly the value and the
// acceptance of strtod; false for anything strtod would not take whole, or an
// infinite or NaN value.
bool parse_decimal(std::string_view word, double& value);

// Reads the whole of text as a count, as strtoll reads it (leading spaces and a
// sign allowed); false for anything else, a negative count or one past long long.
bool parse_count(std::string_view text, long long& value);
