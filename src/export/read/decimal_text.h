// Numbers of a "sphere.vo" read from their text.
#pragma once

#include <string_view>

// Reads the whole of word as a finite double, with exactly the value and the
// acceptance of strtod; false for anything strtod would not take whole, or an
// infinite or NaN value.
bool parse_decimal(std::string_view word, double& value);
