// open, write and close.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "output/system_file.h"

int system_file_create(const char* name) {
  // Past a file-size limit a write fails with EFBIG, reported like a full disk,
  // instead of the signal ending the run without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

long system_file_write(int fd, const char* bytes, size_t size) {
  ssize_t written;
  do written = write(fd, bytes, size);
  while (written < 0 && errno == EINTR);
  return long(written);
}

int system_file_close(int fd) { return close(fd); }
