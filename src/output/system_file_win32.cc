// The C runtime's low-level files, in binary mode: the records carry their own
// CR LF, which text mode would turn into CR CR LF.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <climits>

#include "output/system_file.h"

int system_file_create(const char* name) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

long system_file_write(int fd, const char* bytes, size_t size) {
  const unsigned int chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
  return _write(fd, bytes, chunk);
}

int system_file_close(int fd) { return _close(fd); }
