// "sphere.vo" as a POSIX system makes it: the mode its creation asks for, and a
// file-size limit met like a full disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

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

}  // namespace
