// POSIX: open(2) with O_EXCL and O_NOFOLLOW, rename(2), link(2), statvfs(3), and
// signal handlers that unlink what they hold.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "export/files/cleanup_slots.h"
#include "export/files/file_system.h"
#include "export/files/progress_line.h"

std::FILE* binary_standard_input() { return stdin; }

bool is_regular_file(std::FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

bool same_file(std::FILE* file, const std::string& path) {
  struct stat input, other;
  // Device and inode together identify a file. stat follows links, so a symbolic or hard link to
  // the input counts as the input itself.
  return fstat(fileno(file), &input) == 0 && stat(path.c_str(), &other) == 0 &&
         input.st_dev == other.st_dev && input.st_ino == other.st_ino;
}

std::FILE* create_new_file(const std::string& path, bool& name_taken, std::string& why) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  // Only EEXIST sets name_taken, which makes pending_output::create try another name; any other
  // failure ends its attempts.
  name_taken = fd < 0 && errno == EEXIST;
  if (fd < 0) {
    why = std::strerror(errno);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    // Read before close and unlink, which may change errno. The descriptor is still this
    // function's to close, and the new file would otherwise stay behind empty.
    why = std::strerror(errno);
    close(fd);
    unlink(path.c_str());
  }
  return file;
}

bool replace_file(const std::string& from, const std::string& to, std::string& why) {
  // rename does not cross file systems; pending_output keeps its temporary file in the directory
  // of its place.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  why = std::strerror(errno);
  return false;
}

bool set_aside(const std::string& place, const std::string& aside, bool& had_one, bool& name_taken,
               std::string& why) {
  had_one = true;
  name_taken = false;
  if (link(place.c_str(), aside.c_str()) == 0) return true;
  const int link_error = errno;
  if (link_error == EEXIST) {
    name_taken = true;
    why = std::strerror(link_error);
    return false;
  }
  struct stat status;
  if (lstat(place.c_str(), &status) != 0) {
    had_one = false;
    if (errno == ENOENT) return true;
    why = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    had_one = false;  // no file replaces a directory: its rename will say so
    return true;
  }
  if (std::rename(place.c_str(), aside.c_str()) == 0) return true;  // no second names here
  why = std::strerror(link_error);
  return false;
}

size_t longest_name(const std::string& directory) {
  const long most = pathconf(directory.c_str(), _PC_NAME_MAX);
  return most > 0 ? size_t(most) : 255;
}

void remove_file(const std::string& path) { unlink(path.c_str()); }

bool free_bytes(const std::string& directory, uint64_t& bytes) {
  struct statvfs status;
  if (statvfs(directory.c_str(), &status) != 0) return false;
  // Blocks are counted in units of f_frsize. Both factors are widened first: 3,000,000 blocks of
  // 4096 bytes are 12,288,000,000, beyond 32 bits.
  bytes = uint64_t(status.f_bavail) * uint64_t(status.f_frsize);
  return true;
}

std::FILE* open_scratch_file(std::string& why) {
  const char* directory = std::getenv("TMPDIR");
  std::string path = directory != nullptr && *directory != '\0' ? directory : "/tmp";
  path += "/orbiform-export-XXXXXX";
  // Unlinked at once, before any signal can end the run: the file lives while it
  // is open and leaves nothing behind.
  defer_signals();
  const int fd = mkostemp(&path[0], O_CLOEXEC);
  const int error = errno;
  if (fd >= 0) unlink(path.c_str());
  allow_signals();
  if (fd < 0) {
    why = path.substr(0, path.rfind('/')) + ": " + std::strerror(error);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr) {
    why = std::strerror(errno);
    close(fd);
  }
  return file;
}

namespace {

constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Who may touch the held files: a thread that deferred the signals while it makes
// or moves them, or the handler as the run ends. A thread holds it with the
// signals blocked on itself, so the handler only ever waits for another thread.
enum : int { FREE, DEFERRED, ENDING };
std::atomic<int> moving{FREE};

void take_moving(int who) {
  int expected = FREE;
  while (!moving.compare_exchange_weak(expected, who)) expected = FREE;
}

void unlink_path(const char* path) { unlink(path); }

// May run on any thread at any moment.
void remove_held_and_end(int signal_number) {
  take_moving(ENDING);
  if (run_is_done()) {
    moving.store(FREE);
    return;
  }
  erase_progress_line();
  remove_held_paths(unlink_path);
  // Ends the process as the signal would have, once this handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void install_cleanup_handler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal_number : CLEANUP_SIGNALS) {
    struct sigaction action, before;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_held_and_end;
    action.sa_flags = SA_RESTART;  // a run that is done goes on writing its summary
    sigemptyset(&action.sa_mask);
    for (const int other : CLEANUP_SIGNALS) sigaddset(&action.sa_mask, other);
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;  // nohup
    sigaction(signal_number, &action, nullptr);
  }
}

namespace {

sigset_t cleanup_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : CLEANUP_SIGNALS) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void defer_signals() {
  const sigset_t set = cleanup_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  take_moving(DEFERRED);
}

void allow_signals() {
  moving.store(FREE);
  const sigset_t set = cleanup_signals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
