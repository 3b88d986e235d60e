// Process plumbing for the end-to-end tests.
#include "tool_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "program_launcher.h"

// Runs the built program in a scratch directory, gathers its output, status and the "sphere.vo" it
// left, and takes such files apart for the tests. run_tool makes a directory for a single run,
// while run_tool_in uses the caller's, so files can be put there before or looked at after.
// expect_golden_files joins the two halves by comparing a run's file with the stored bytes.
scratch_dir::scratch_dir() {
  char name[] = "/tmp/orbiform-test-XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

scratch_dir::~scratch_dir() {
  const std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) {
    // Nothing to do about a scratch directory that will not go.
  }
}

void exec_program(const char* program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // Launcher words come first, so argv[0] is the launcher when there is one and the program itself
  // otherwise.
  for (const char* const* word = PROGRAM_LAUNCHER; *word != nullptr; ++word)
    argv.push_back(const_cast<char*>(*word));
  argv.push_back(const_cast<char*>(program));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Single quotes keep spaces within a word, but the words themselves must not contain a single
// quote.
std::string program_command(const char* program) {
  std::string command;
  for (const char* const* word = PROGRAM_LAUNCHER; *word != nullptr; ++word)
    command += "'" + std::string(*word) + "' ";
  return command + "'" + program + "'";
}

tool_result run_tool(const std::string& input, const std::vector<std::string>& options) {
  scratch_dir dir;
  // The file's bytes are already in the result when dir goes out of scope and its directory is
  // removed.
  return run_tool_in(dir, input, options);
}

tool_result run_tool_in(const scratch_dir& dir, const std::string& input,
                        const std::vector<std::string>& options) {
  int to_child[2], from_out[2], from_err[2];
  if (pipe(to_child) || pipe(from_out) || pipe(from_err)) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    dup2(to_child[0], 0);
    dup2(from_out[1], 1);
    dup2(from_err[1], 2);
    for (int fd : {to_child[0], to_child[1], from_out[0], from_out[1], from_err[0], from_err[1]}) close(fd);
    // The directory changes before the exec, so a relative program path would be looked up from
    // the scratch directory.
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    exec_program(ORBIFORM_BIN, options);
  }
  close(to_child[0]);
  close(from_out[1]);
  close(from_err[1]);
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);

  tool_result result{};
  size_t sent = 0;
  if (input.empty()) close(to_child[1]);
  int open_outputs = 2;
  // Both outputs are drained side by side: reading one to its end first could deadlock with a
  // child blocked on the other's full pipe.
  while (open_outputs > 0) {
    pollfd fds[3] = {{from_out[0], POLLIN, 0}, {from_err[0], POLLIN, 0}, {-1, POLLOUT, 0}};
    if (sent < input.size()) fds[2].fd = to_child[1];
    poll(fds, 3, -1);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.out : result.err).append(buffer, size_t(got));
      } else {
        close(fds[i].fd);
        (i == 0 ? from_out[0] : from_err[0]) = -1;
        --open_outputs;
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(to_child[1], input.data() + sent, input.size() - sent);
      if (put > 0) sent += size_t(put);
      if (put < 0 || sent == input.size()) {
        close(to_child[1]);
        // After a failed write this counts the input as finished, so the closed descriptor is
        // neither polled nor closed again.
        sent = input.size();
      }
    }
  }
  if (sent < input.size()) close(to_child[1]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  struct stat info;
  // This only asks whether the name exists, so a file the caller put there beforehand counts too.
  // Something other than a regular file sets wrote_file but is not read.
  result.wrote_file = stat(dir.file("sphere.vo").c_str(), &info) == 0;
  if (result.wrote_file && S_ISREG(info.st_mode)) result.file = read_file(dir.file("sphere.vo"));
  return result;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string golden(const std::string& name) { return read_file(std::string(GOLDEN_DIR) + "/" + name); }

// The text after the last CR LF is a line too: "a\r\nb\r\n" gives "a", "b" and "", and an empty
// file gives one empty line.
std::vector<std::string> file_lines(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = file.find("\r\n", start);
    lines.push_back(file.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

std::vector<std::string> body_lines(const std::string& file) {
  std::vector<std::string> lines = file_lines(file);
  size_t first = 0;
  while (first < lines.size() && lines[first].find("*/") == std::string::npos) ++first;
  size_t last = lines.size();
  const size_t with_totals = last;
  while (last > first + 1 && lines[last - 1].find("TOTAL #") != std::string::npos) --last;
  const bool had_totals = last != with_totals;
  if (had_totals && last > first + 1 && (lines[last - 1].empty() || lines[last - 1] == ";")) --last;
  return std::vector<std::string>(lines.begin() + long(std::min(first + 1, lines.size())),
                                  lines.begin() + long(last));
}

std::vector<double> numbers_in(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // The whole word must be a number: "1.5" is kept, while "1.5," and "cone" are left out.
    if (end != word.c_str() && *end == '\0') numbers.push_back(value);
  }
  return numbers;
}

void expect_golden_files(const std::vector<golden_run>& runs) {
  for (const golden_run& r : runs) {
    const tool_result result = run_tool(r.input, r.options);
    EXPECT_EQ(result.status, 0) << r.name;
    EXPECT_EQ(result.err, "") << r.name;
    EXPECT_EQ(result.file, golden(r.name)) << r.name;
  }
}
