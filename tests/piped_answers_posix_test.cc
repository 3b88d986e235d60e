// The tool's answers through a pipe that its writer made non-blocking: a read
// that finds no bytes yet is a wait, not the end of the answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tool_process.h"
#include "tool_run.h"

namespace {

TEST(PipedAnswersTest, ANonBlockingPipeIsWaitedOnUntilTheAnswersCome) {
  const std::string answers = typed({'s', "3", "2", "1", "10", "0 0 0", 'S'});
  scratch_dir expected_dir, dir;
  const tool_result expected = run_tool_in(expected_dir, answers);
  ASSERT_EQ(expected.status, 0) << expected.err;

  int to_tool[2], from_tool[2];
  ASSERT_EQ(pipe(to_tool), 0);
  ASSERT_EQ(pipe(from_tool), 0);
  ASSERT_EQ(fcntl(to_tool[0], F_SETFL, fcntl(to_tool[0], F_GETFL) | O_NONBLOCK), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(to_tool[0], 0);
    dup2(from_tool[1], 1);
    dup2(from_tool[1], 2);
    close(to_tool[1]);
    close(from_tool[0]);
    exec_program(ORBIFORM_BIN);
  }
  close(to_tool[0]);
  close(from_tool[1]);
  // The answers a few at a time, with pauses in which the pipe is empty; a tool
  // that took a pause for the end is gone before the rest.
  std::signal(SIGPIPE, SIG_IGN);
  for (size_t at = 0; at < answers.size(); at += 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string part = answers.substr(at, 3);
    if (write(to_tool[1], part.data(), part.size()) != ssize_t(part.size())) break;
  }
  close(to_tool[1]);
  std::signal(SIGPIPE, SIG_DFL);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = read(from_tool[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(got));
  close(from_tool[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_EQ(said, expected.out + expected.err);
  EXPECT_EQ(read_file(dir.file("sphere.vo")), expected.file);
}

}  // namespace
