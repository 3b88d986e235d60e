// Starting programs for the end-to-end tests: the system side of tool_run.h.
#pragma once

#include <string>
#include <vector>

struct process_result {
  int status;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs program with arguments (no shell) in directory, with input piped to its
// standard input; standard output and standard error as the program wrote them.
process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory, const std::string& input);

// How the programs end a line of console text: "\n", or "\r\n" on Windows.
extern const char* const CONSOLE_LINE_END;

// Whether the POSIX shell and the build machine's programs (povray, assimp) can be
// run from the tests; run_shell runs command with its standard error merged.
extern const bool HAVE_POSIX_SHELL;
process_result run_shell(const std::string& command);

// The reason the system gives for reading a directory as a file.
extern const char* const DIRECTORY_READ_REASON;

// POSIX: replaces this process with a built program, run with the given arguments
// as a user would run it; a cross build's program goes through the emulator CMake
// names.
[[noreturn]] void exec_program(const char* program, const std::vector<std::string>& arguments = {});

// A device on which every write fails for want of space, or nullptr.
extern const char* const FULL_DEVICE;
