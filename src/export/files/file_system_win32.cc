// Windows: CreateFile with CREATE_NEW, MoveFileEx, GetDiskFreeSpaceEx, files
// deleted on close, and a console control handler that deletes what it holds.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "export/files/cleanup_slots.h"
#include "export/files/file_system.h"
#include "export/files/progress_line.h"

namespace {

// Carries out the exporter's file requests with Win32 calls, moving between C streams and system
// handles and turning error codes into text for why. One critical section ties the making of files
// to the console handler: a thread holds it from defer_signals to allow_signals, and the handler
// enters it before it deletes the held paths. The section must be initialized before anyone enters
// it, so defer_signals installs the handler itself.
std::string system_reason(DWORD code) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                text, sizeof text, nullptr);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" is cut to "Access
  // is denied", so that it can stand inside a longer message.
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.'))
    --length;
  return length == 0 ? "error " + std::to_string(code) : std::string(text, length);
}

HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

// A stream over a handle of the system's; the handle is closed with it.
std::FILE* stream_of(HANDLE handle, const char* mode, std::string& why) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    why = std::strerror(errno);
    // No descriptor took the handle over, so it is closed here; once one has, _close ends both,
    // and a second CloseHandle would hit a handle already gone.
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (file == nullptr) {
    why = std::strerror(errno);
    _close(fd);
  }
  return file;
}

}  // namespace

std::FILE* binary_standard_input() {
  // In text mode the C library would turn CR LF into LF and take a Ctrl-Z byte for the end of the
  // input.
  _setmode(_fileno(stdin), _O_BINARY);
  return stdin;
}

// Pipes and consoles have other types, so redirected input counts only when it comes from a file.
bool is_regular_file(std::FILE* file) { return GetFileType(handle_of(file)) == FILE_TYPE_DISK; }

bool same_file(std::FILE* file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION input, other;
  if (!GetFileInformationByHandle(handle_of(file), &input)) return false;
  // Access 0 asks for the file's attributes alone, and the backup flag lets a directory be opened
  // too. Volume serial and file index together identify a file, whatever path led to it.
  const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, &other);
  CloseHandle(handle);
  return known && input.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         input.nFileIndexHigh == other.nFileIndexHigh && input.nFileIndexLow == other.nFileIndexLow;
}

std::FILE* create_new_file(const std::string& path, bool& name_taken, std::string& why) {
  // Shared for deletion, so that the console handler can remove it while open.
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    name_taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    why = system_reason(code);
    return nullptr;
  }
  name_taken = false;
  std::FILE* file = stream_of(handle, "wb", why);
  // stream_of has closed the handle by now, so the empty file just created can go.
  if (file == nullptr) DeleteFileA(path.c_str());
  return file;
}

bool replace_file(const std::string& from, const std::string& to, std::string& why) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy, which
  // would not be one step.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  why = system_reason(GetLastError());
  return false;
}

bool set_aside(const std::string& place, const std::string& aside, bool& had_one, bool& name_taken,
               std::string& why) {
  had_one = true;
  name_taken = false;
  if (CreateHardLinkA(aside.c_str(), place.c_str(), nullptr)) return true;
  // Kept now, because the calls below overwrite the last error, and the final failure reports why
  // the link failed, not the move.
  const DWORD link_error = GetLastError();
  if (link_error == ERROR_ALREADY_EXISTS || link_error == ERROR_FILE_EXISTS) {
    name_taken = true;
    why = system_reason(link_error);
    return false;
  }
  const DWORD attributes = GetFileAttributesA(place.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    had_one = false;
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    why = system_reason(code);
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    had_one = false;  // no file replaces a directory: its move will say so
    return true;
  }
  // With no flags the move fails if something has appeared at aside, rather than replacing it.
  if (MoveFileExA(place.c_str(), aside.c_str(), 0)) return true;  // no second names here
  why = system_reason(link_error);
  return false;
}

size_t longest_name(const std::string&) { return 255; }

void remove_file(const std::string& path) { DeleteFileA(path.c_str()); }

bool free_bytes(const std::string& directory, uint64_t& bytes) {
  ULARGE_INTEGER available;
  // The first figure is what this caller may use, quotas included, not all that is free on the
  // volume.
  if (!GetDiskFreeSpaceExA(directory.c_str(), &available, nullptr, nullptr)) return false;
  bytes = available.QuadPart;
  return true;
}

std::FILE* open_scratch_file(std::string& why) {
  char directory[MAX_PATH + 1];
  const char* chosen = std::getenv("TMPDIR");
  if (chosen == nullptr || *chosen == '\0') {
    if (GetTempPathA(sizeof directory, directory) == 0) {
      why = system_reason(GetLastError());
      return nullptr;
    }
    chosen = directory;
  }
  char name[MAX_PATH + 1];
  // Deleted on close from before any console event can end the run.
  defer_signals();
  // With 0 for the number, the system picks a free name and creates an empty file there; hence
  // CREATE_ALWAYS below, and the deletion by name if that open fails.
  if (GetTempFileNameA(chosen, "oex", 0, name) == 0) {
    why = std::string(chosen) + ": " + system_reason(GetLastError());
    allow_signals();
    return nullptr;
  }
  const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why = system_reason(GetLastError());
    DeleteFileA(name);
  }
  allow_signals();
  return handle == INVALID_HANDLE_VALUE ? nullptr : stream_of(handle, "w+b", why);
}

namespace {

// Entered by remove_held too, so held paths are not deleted halfway through a deferred step.
CRITICAL_SECTION moving;  // held while outputs move into place

void delete_path(const char* path) { DeleteFileA(path); }

// Runs on a thread of its own; the process ends when it returns.
BOOL WINAPI remove_held(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  erase_progress_line();
  EnterCriticalSection(&moving);
  // Closing the console ends the process whatever is returned, so for that event paths still held
  // are removed even when the run is done.
  if (run_is_done() && event != CTRL_CLOSE_EVENT) {
    LeaveCriticalSection(&moving);
    return TRUE;  // the outputs are in place: the run ends as done
  }
  remove_held_paths(delete_path);
  // A thread that calls defer_signals from here on waits until the process is gone, so it can make
  // no file after the removal.
  return FALSE;  // the default handler ends the process, the section still held
}

}  // namespace

void install_cleanup_handler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Before the handler is registered, since an event may enter the section at once.
  InitializeCriticalSection(&moving);
  SetConsoleCtrlHandler(remove_held, TRUE);
}

void defer_signals() {
  install_cleanup_handler();
  EnterCriticalSection(&moving);
}

void allow_signals() { LeaveCriticalSection(&moving); }
