// Each shape's whole console dialogue, in both dialects and with the extended
// options, against its transcript in tests/golden: every prompt, title and total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

struct transcript_case {
  const char* transcript;  // tests/golden/NAME
  std::string input;
  std::vector<std::string> options;
};

TEST(DialogueTest, EachShapesWholeDialogueMatchesItsTranscript) {
  const transcript_case cases[] = {
      // horizontal, vertical, sphere radius, final radius, offset, look
      {"spheres_smooth_4x4.out", typed({'s', "4", "4", "1", "10", "0 0 0", 'S'}), {}},
      // ... and in the CTDS dialect the group size in place of the look
      {"spheres_ctds_4x4_groups5.out", typed({'s', "4", "4", "1", "10", "0 0 0", "5"}), {"-CT"}},
      // vertical and horizontal divisions, the two radii, final radius, offset, look
      {"grids_bars_2x2.out", typed({'g', "2", "2", "1", "0.5", "10", "0 0 0", 'G'}), {}},
      // each count followed by its start and end
      {"grids_extended_plates.out",
       typed({'g', "4", "0", "1", "4", "1", "2", "0.5", "0.25", "10", "1 2 3", 'p'}),
       {"-XT"}},
      // CTDS asks neither the connector radius nor the look
      {"grids_extended_ctds.out",
       typed({'g', "4", "0", "1", "4", "1", "2", "0.5", "10", "1 2 3"}),
       {"-XT", "-CT"}},
      // direction, turns, spheres per turn, three radii, final radius, offset, look
      {"spirals_smooth_1x4.out", typed({'p', 'F', "1", "4", "1", "2", "1", "10", "0 0 0", 'S'}), {}},
      {"spirals_ctds_1x4_groups2.out",
       typed({'p', 'f', "1", "4", "1", "2", "1", "10", "0 0 0", "2"}),
       {"-CT", "-XT"}},
  };
  for (const transcript_case& c : cases) {
    const tool_result result = run_tool(c.input, c.options);
    EXPECT_EQ(result.status, 0) << c.transcript;
    EXPECT_EQ(result.err, "") << c.transcript;
    EXPECT_EQ(result.out, golden(c.transcript)) << c.transcript;
  }
}

}  // namespace
