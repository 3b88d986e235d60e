// INPUT opened once, for reading in binary, with the reader's buffer the only one.
#include <cerrno>
#include <cstring>

#include "export/files/file_system.h"

std::FILE* open_input(const std::string& path, std::string& why) {
  std::FILE* file = path == "-" ? binary_standard_input() : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}
