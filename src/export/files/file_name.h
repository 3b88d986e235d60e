// The last part of a path, by the system's separators.
#pragma once

#include <filesystem>
#include <string>

// By '/', and '\\' where the system's own is that: on POSIX a backslash is a
// character of a name like any other. The bytes are kept as they are, whatever
// their encoding (a std::filesystem::path would convert them on Windows).
// otherwise stands for a path that ends in a separator.
inline std::string file_name(const std::string& whole, const char* otherwise) {
  const char separators[] = {'/', char(std::filesystem::path::preferred_separator), '\0'};
  const size_t last = whole.find_last_of(separators);
  const std::string name = last == std::string::npos ? whole : whole.substr(last + 1);
  return name.empty() ? otherwise : name;
}
