// "sphere.vo" as a POSIX system makes it: the mode its creation asks for, a
// file-size limit met like a full disk, and a standard output that cannot be
// written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tool_process.h"
#include "tool_run.h"

namespace {

TEST(OutputFilePosixTest, TheFileIsCreatedReadableAndWritableButNotExecutable) {
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
    const mode_t before = umask(mask);
    scratch_dir dir;
    const tool_result result = run_tool_in(dir, typed({'s', "1", "1", "1", "1", "0 0 0", 'B'}));
    umask(before);
    struct stat info {};
    ASSERT_EQ(stat(dir.file("sphere.vo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    EXPECT_EQ(result.status, 0);
  }
}

TEST(OutputFilePosixTest, AFileThatCannotGrowIsAFailedWrite) {
  // Under a file-size limit the write fails as on a full disk, with the reason,
  // instead of a signal ending the run without a word.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  scratch_dir dir;
  const tool_result result = run_tool_in(dir, typed({'s', "100", "100", "1", "10", "0 0 0", 'S'}));
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "orbiform: cannot write sphere.vo: File too large\n");
  EXPECT_EQ(result.out.find("Total"), std::string::npos);
}

TEST(OutputFilePosixTest, AStandardOutputThatCannotBeWrittenIsAFailureThatKeepsTheFile) {
  scratch_dir dir;
  write_file(dir.file("answers"), "s4\n4\n1\n10\n0 0 0\nS");
  const pid_t child = fork();
  if (child == 0) {
    const int answers = open(dir.file("answers").c_str(), O_RDONLY);
    const int full = open("/dev/full", O_WRONLY);
    const int err = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (answers < 0 || full < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(answers, 0);
    dup2(full, 1);
    dup2(err, 2);
    exec_program(ORBIFORM_BIN);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_file(dir.file("err")),
            "orbiform: cannot write to standard output: No space left on device\n");
  EXPECT_EQ(read_file(dir.file("sphere.vo")), golden("spheres_smooth_4x4.vo"));
}

}  // namespace
