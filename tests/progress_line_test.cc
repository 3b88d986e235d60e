// The progress line's text: what it says at each stage, cut to the terminal.
#include "export/files/progress_line.h"

#include <gtest/gtest.h>

namespace {

// Pins how a state becomes text: a share or time of -1, a rate of 0 and a total of 0 each drop
// their part of the line.
TEST(ProgressLineTest, EachStageSaysItsShareBytesRateAndTimeLeft) {
  const uint64_t UNKNOWN = progress_state::UNKNOWN;
  struct text_case {
    progress_state state;
    const char* text;
  };
  // The share is cut down, so 0.375 reads 37%, and held at 100% when it is 1.2; seconds go to the
  // nearest, so 3.4 and 2.9 both read 0:03, and 3725 becomes 1:02:05.
  const text_case cases[] = {
      {{export_stage::READING, 0.375, 3000, 812000000, 0, 290e6, 3.4},
       "reading 37%, 812 MB written, 290 MB/s, 0:03 left"},
      {{export_stage::COUNTING, 0.5, 1020000000, 0, 0, 350e6, 2.9},
       "counting 50%, 1.02 GB read, 350 MB/s, 0:03 left"},
      {{export_stage::COUNTING, -1, UNKNOWN, 0, 0, 0, -1}, "counting"},
      {{export_stage::WRITING, 0.42, 0, 1210000000, 2900000000, 310e6, 3725},
       "writing 42%, 1.21 GB of 2.90 GB written, 310 MB/s, 1:02:05 left"},
      {{export_stage::WRITING, -1, UNKNOWN, 999, 0, 0, -1}, "writing, 999 B written"},
      {{export_stage::WRITING, 1.2, 0, 99950, 0, 12345, 0},
       "writing 100%, 100 kB written, 12.3 kB/s, 0:00 left"},
  };
  for (const text_case& c : cases) EXPECT_EQ(progress_text(c.state, 200), c.text);
  // Whole parts, as many as the terminal's width holds.
  EXPECT_EQ(progress_text(cases[3].state, 53), "writing 42%, 1.21 GB of 2.90 GB written, 310 MB/s");
  // The next part would bring the line to 39 characters, so it is dropped whole with its comma.
  EXPECT_EQ(progress_text(cases[3].state, 20), "writing 42%");
  // When even the first part is too wide, it is cut mid-word.
  EXPECT_EQ(progress_text(cases[3].state, 5), "writi");
}

TEST(ProgressLineTest, BytesAreGivenInThreeFiguresAndAUnit) {
  EXPECT_EQ(byte_text(0), "0 B");
  EXPECT_EQ(byte_text(999), "999 B");
  EXPECT_EQ(byte_text(1000), "1.00 kB");
  EXPECT_EQ(byte_text(15600000000.0), "15.6 GB");
  EXPECT_EQ(byte_text(999499999), "999 MB");
  // 999.5 MB would round to four figures, so the unit moves up.
  EXPECT_EQ(byte_text(999500000), "1.00 GB");
}

}  // namespace
