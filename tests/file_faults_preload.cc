// Faults at the exact moments no outside timing can hit, for the exporter's
// end-to-end tests: loaded ahead of the C library (LD_PRELOAD), it sends the
// process a signal just after a scratch file is made or an output moved into
// place, or fails the close of a temporary output after it really closed.
//   ORBIFORM_FAULT_SIGNAL_AFTER=mkostemp:15  SIGTERM once the first mkostemp made its file
//   ORBIFORM_FAULT_SIGNAL_AFTER=rename:2     SIGINT once the first rename moved its file
//   ORBIFORM_FAULT_FAIL_CLOSE=1              every fclose of a ".partial" file says EIO
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename function>
function next_of(const char* name) {
  return reinterpret_cast<function>(dlsym(RTLD_NEXT, name));
}

// The signal asked for after the first call of call, once; 0 for none.
int signal_after(const char* call) {
  static bool sent = false;
  const char* wanted = std::getenv("ORBIFORM_FAULT_SIGNAL_AFTER");
  if (sent || wanted == nullptr) return 0;
  const size_t length = std::strlen(call);
  if (std::strncmp(wanted, call, length) != 0 || wanted[length] != ':') return 0;
  sent = true;
  return std::atoi(wanted + length + 1);
}

// As a signal from outside comes: to the process, taken by any thread that lets it.
void send_signal(int signal_number) {
  if (signal_number != 0) kill(getpid(), signal_number);
}

bool names_partial(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return std::strstr(target, ".partial") != nullptr;
}

}  // namespace

extern "C" int mkostemp(char* name, int flags) {
  static const auto real = next_of<int (*)(char*, int)>("mkostemp");
  const int fd = real(name, flags);
  if (fd >= 0) send_signal(signal_after("mkostemp"));
  return fd;
}

extern "C" int rename(const char* from, const char* to) {
  static const auto real = next_of<int (*)(const char*, const char*)>("rename");
  const int result = real(from, to);
  if (result == 0) send_signal(signal_after("rename"));
  return result;
}

extern "C" int fclose(std::FILE* file) {
  static const auto real = next_of<int (*)(std::FILE*)>("fclose");
  const bool fail = std::getenv("ORBIFORM_FAULT_FAIL_CLOSE") != nullptr && names_partial(fileno(file));
  const int result = real(file);
  if (!fail || result != 0) return result;
  errno = EIO;
  return EOF;
}
