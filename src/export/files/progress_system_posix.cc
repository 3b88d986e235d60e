// POSIX: TIOCGWINSZ, lseek(2) and fstat(2) on the files' descriptors, write(2);
// whether standard error is a terminal is asked in a file of its own.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "export/files/progress_system.h"

size_t terminal_width() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

bool system_position(std::FILE* file, uint64_t& position) {
  const off_t at = lseek(fileno(file), 0, SEEK_CUR);
  if (at < 0) return false;
  position = uint64_t(at);
  return true;
}

bool system_size(std::FILE* file, uint64_t& size) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // What is stored, for a file whose parts are written side by side with holes
  // between them until they fill.
  size = std::min(uint64_t(status.st_size), uint64_t(status.st_blocks) * 512);
  return true;
}

void write_standard_error(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = write(STDERR_FILENO, bytes, size);
    if (wrote <= 0) return;
    bytes += wrote;
    size -= size_t(wrote);
  }
}

void hold_signals_on_this_thread() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}
