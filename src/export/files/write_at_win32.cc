// No pwrite: seek there, write, and seek back to where the stream stood.
#include "export/files/write_at.h"

bool write_at(std::FILE* file, uint64_t offset, const char* bytes, size_t size) {
  const long long back = _ftelli64(file);
  if (back < 0 || _fseeki64(file, (long long)offset, SEEK_SET) != 0) return false;
  const bool wrote = std::fwrite(bytes, 1, size, file) == size;
  return _fseeki64(file, back, SEEK_SET) == 0 && wrote;
}
