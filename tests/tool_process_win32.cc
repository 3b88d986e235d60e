// Process plumbing for the end-to-end tests on Windows: CreateProcess with the three
// standard handles on pipes, each pipe served by a thread of its own.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "tool_process.h"
#include "tool_run.h"

const char* const CONSOLE_LINE_END = "\r\n";
const bool HAVE_POSIX_SHELL = false;
const char* const FULL_DEVICE = nullptr;
const char* const DIRECTORY_READ_REASON = "Permission denied";

namespace {

// One argument as the C runtime's command-line parser takes it apart again.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string text = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, '\\');
  return text + "\"";
}

void read_all(HANDLE from, std::string* into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into->append(buffer, got);
  CloseHandle(from);
}

void write_all(HANDLE to, const std::string* bytes) {
  size_t sent = 0;
  DWORD put = 0;
  while (sent < bytes->size() &&
         WriteFile(to, bytes->data() + sent, DWORD(bytes->size() - sent), &put, nullptr)) {
    sent += put;
  }
  CloseHandle(to);
}

// A pipe whose child end is inherited and whose own end is not.
void make_pipe(HANDLE* read_end, HANDLE* write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(read_end, write_end, &inherited, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(child_reads ? *write_end : *read_end, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

scratch_dir::scratch_dir() {
  char temporary[MAX_PATH + 1];
  if (GetTempPathA(sizeof temporary, temporary) == 0) throw std::runtime_error("GetTempPath failed");
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[MAX_PATH + 64];
    std::snprintf(name, sizeof name, "%sorbiform-test-%lu-%u", temporary, GetCurrentProcessId(), serial++);
    if (CreateDirectoryA(name, nullptr)) {
      path_ = name;
      return;
    }
  }
  throw std::runtime_error("CreateDirectory failed");
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;  // nothing to do about a scratch directory that will not go
  std::filesystem::remove_all(path_, ignored);
}

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory, const std::string& input) {
  // A path rooted without a drive, as the build names its files, is on the
  // current drive.
  char full_program[MAX_PATH * 4];
  if (GetFullPathNameA(program.c_str(), sizeof full_program, full_program, nullptr) == 0) {
    throw std::runtime_error("GetFullPathName failed");
  }
  std::string command_line = quoted(full_program);
  for (const std::string& argument : arguments) command_line += " " + quoted(argument);

  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  PROCESS_INFORMATION child{};
  // Wine now and then refuses a start under a loaded parallel test run and
  // takes the same start a moment later; a program that is not there fails
  // every attempt.
  DWORD error = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) Sleep(100 << attempt);
    make_pipe(&in_read, &in_write, true);
    make_pipe(&out_read, &out_write, false);
    make_pipe(&err_read, &err_write, false);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    const BOOL started = CreateProcessA(full_program, &command_line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &child);
    error = started ? 0 : GetLastError();
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (started) break;
    CloseHandle(in_write);
    CloseHandle(out_read);
    CloseHandle(err_read);
  }
  if (error != 0) {
    char reason[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                   sizeof reason, nullptr);
    std::string text = reason;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    throw std::runtime_error("CreateProcess failed for " + program + " in " + directory + ": error " +
                             std::to_string(error) + " " + text);
  }
  process_result result{};
  std::thread feeder(write_all, in_write, &input);
  std::thread error_reader(read_all, err_read, &result.err);
  read_all(out_read, &result.out);
  error_reader.join();
  feeder.join();
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  result.status = int(status);
  return result;
}

process_result run_shell(const std::string& command) {
  throw std::runtime_error("no POSIX shell to run: " + command);
}
