// The POV-Ray scene written to a pipe that refuses a write and then takes the
// rest: the refused write is not forgotten.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "export/formats/pov_scene.h"

namespace {

TEST(PovScenePosixTest, AFailedWriteIsNotForgottenWhenALaterOneSucceeds) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  const int capacity = fcntl(ends[1], F_SETPIPE_SZ, 65536);
  ASSERT_TRUE(capacity > 0 && capacity < 200000) << capacity;
  std::FILE* file = fdopen(ends[1], "w");
  ASSERT_NE(file, nullptr);
  // Some 300 KiB of scene: the pipe takes its first 64 KiB and refuses more.
  std::string records;
  for (int i = 0; i < 5000; ++i)
    records += "\r\nsphere { center " + std::to_string(i) + ".125 2.5 -3.75 radius 1.5 }";
  const std::string input =
      "\r\n/*\r\n*/" + records + "\r\n\r\n// TOTAL # SPHERES  = 5000\r\n// TOTAL # CONES OR POLYGONS = 0";
  size_t drained = 0;
  {
    output_buffer out(file, nullptr);
    write_pov(vo_source(input), out, export_options());
    // Emptied now, the pipe would take what is left: the export has still failed.
    char bytes[4096];
    for (ssize_t n; (n = read(ends[0], bytes, sizeof bytes)) > 0;) drained += size_t(n);
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), EAGAIN);
  }
  EXPECT_GT(drained, 0u);
  std::fclose(file);
  close(ends[0]);
}

}  // namespace
