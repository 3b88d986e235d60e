// Process plumbing for the end-to-end tests: fork, exec and pipes.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "program_launcher.h"
#include "tool_process.h"
#include "tool_run.h"

// Runs a program with its three standard streams on pipes and gathers its output and status.
// run_process forks, the child connects the pipes and ends in exec_program, and the parent serves
// all the pipes from one poll loop before it reaps the child. run_shell leaves the pipes to popen
// instead.
const char* const CONSOLE_LINE_END = "\n";
const bool HAVE_POSIX_SHELL = true;
const char* const FULL_DEVICE = "/dev/full";
const char* const DIRECTORY_READ_REASON = "Is a directory";

scratch_dir::scratch_dir() {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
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
  for (const char* const* word = PROGRAM_LAUNCHER; *word != nullptr; ++word)
    argv.push_back(const_cast<char*>(*word));
  argv.push_back(const_cast<char*>(program));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // execvp returns only on failure. _exit then ends the forked child without flushing stdio
  // buffers copied from the test process or running its exit handlers.
  execvp(argv[0], argv.data());
  _exit(127);
}

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory, const std::string& input) {
  int to_child[2], from_out[2], from_err[2];
  if (pipe(to_child) || pipe(from_out) || pipe(from_err)) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    dup2(to_child[0], 0);
    dup2(from_out[1], 1);
    dup2(from_err[1], 2);
    // A child that kept to_child[1] would hold its own standard input open and never see its end.
    for (int fd : {to_child[0], to_child[1], from_out[0], from_out[1], from_err[0], from_err[1]}) close(fd);
    if (chdir(directory.c_str()) != 0) _exit(126);
    exec_program(program.c_str(), arguments);
  }
  // With a write end of the output pipes still open here, read would never report the end and the
  // loop below would not finish.
  close(to_child[0]);
  close(from_out[1]);
  close(from_err[1]);
  // A blocking write of a long input could stall while the child waits for its own output to be
  // read.
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);

  process_result result{};
  size_t sent = 0;
  if (input.empty()) close(to_child[1]);
  int open_outputs = 2;
  while (open_outputs > 0) {
    // poll passes over negative descriptors, which is how a finished stream drops out of the loop.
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
        sent = input.size();
      }
    }
  }
  // Both outputs may end before the child has taken all its input, which leaves this end still
  // open.
  if (sent < input.size()) close(to_child[1]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

process_result run_shell(const std::string& command) {
  process_result result{-1, "", ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, got);
  const int status = pclose(pipe);
  // Unlike run_process, a shell ended by a signal gives -1 here, the same as a popen that failed.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
