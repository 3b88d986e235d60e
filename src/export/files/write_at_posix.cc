// pwrite: the descriptor's position is not used, so sequential writes go on.
#include <unistd.h>

#include <cerrno>

#include "export/files/write_at.h"

bool write_at(std::FILE* file, uint64_t offset, const char* bytes, size_t size) {
  const int fd = fileno(file);
  while (size > 0) {
    const ssize_t wrote = pwrite(fd, bytes, size, off_t(offset));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += wrote;
    size -= size_t(wrote);
    offset += uint64_t(wrote);
  }
  return true;
}
