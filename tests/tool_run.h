// Runs the built orbiform as a user would from a script: in a scratch directory of
// its own, with the answers piped to standard input.
#pragma once

#include <string>
#include <vector>

struct tool_result {
  int status;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  bool wrote_file;   // "sphere.vo" exists afterwards
  std::string file;  // its bytes
};

// A directory under /tmp, removed with everything in it when the value goes.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces this process with a built program, run with the given arguments as a
// user would run it; a cross build's program goes through the emulator CMake names.
[[noreturn]] void exec_program(const char* program, const std::vector<std::string>& arguments = {});

// The same as a shell command's words, each quoted.
std::string program_command(const char* program);

tool_result run_tool(const std::string& input, const std::vector<std::string>& options = {});
tool_result run_tool_in(const scratch_dir& dir, const std::string& input,
                        const std::vector<std::string>& options = {});

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

inline bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A run whose whole "sphere.vo" is kept in tests/golden/name.
struct golden_run {
  const char* name;
  const char* input;
  std::vector<std::string> options;
};

// Runs each and expects status 0, nothing on standard error and the golden bytes.
void expect_golden_files(const std::vector<golden_run>& runs);

// The bytes of tests/golden/name.
std::string golden(const std::string& name);

// The file's lines, split at CR LF.
std::vector<std::string> file_lines(const std::string& file);

// The lines after the closing line of the header and before the totals.
std::vector<std::string> body_lines(const std::string& file);

// The numbers of a record line, in order.
std::vector<double> numbers_in(const std::string& line);
