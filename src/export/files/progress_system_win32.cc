// Windows: the console's mode and screen buffer, _lseeki64 and _fstati64 on the
// files' descriptors, WriteFile to the standard error handle.
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include "export/files/progress_system.h"

bool standard_error_is_terminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

size_t terminal_width() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? size_t(columns) : 80;
}

bool system_position(std::FILE* file, uint64_t& position) {
  const __int64 at = _lseeki64(_fileno(file), 0, SEEK_CUR);
  if (at < 0) return false;
  position = uint64_t(at);
  return true;
}

bool system_size(std::FILE* file, uint64_t& size) {
  struct _stati64 status;
  if (_fstati64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFREG) == 0) return false;
  size = uint64_t(status.st_size);
  return true;
}

void write_standard_error(const char* bytes, size_t size) {
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes, DWORD(size), &wrote, nullptr);
}

// A console's Ctrl-C runs on a thread of its own there.
void hold_signals_on_this_thread() {}
