// The run as a whole: options, menu, answers, the stops and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tool_process.h"
#include "tool_run.h"

namespace {

const char BANNER[] =
    "\n\n\n                    O R B I F O R M"
    "\n                      VERSION 1.1"
    "\n              Written By:  LORN QUILLFEAT";
const char CHOICES[] = "\n   S = SPHERES   G = GRIDS   P = SPIRALS";
const char FP_DIVIDE[] = "Floating point error: Divide by 0.\nAbnormal program termination\n";

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

struct option_case {
  std::vector<std::string> words;
  const char* lines_after_banner;
};

TEST(RunDriverTest, OptionsAreWholeWordsOfAnyCase) {
  const std::string select = "\n\n   Please select what type sphere you want me to calculate.";
  const std::string ctds = "\n\n                 CTDS output option ON";
  const std::string extended = "\n\n                  Extended options ON";
  const option_case cases[] = {
      {{}, ""},
      {{"-ct"}, "C"},
      {{"-xT"}, "X"},
      {{"-XT", "-CT"}, "CX"},
      {{"-CT", "-ct", "-Ct"}, "C"},
      {{"-CTDS", "/CT", "CT", "-XTX", "anything"}, ""},
  };
  for (const option_case& c : cases) {
    std::string expected = BANNER;
    for (const char* p = c.lines_after_banner; *p; ++p) expected += *p == 'C' ? ctds : extended;
    expected += select;
    const tool_result result = run_tool("", c.words);
    EXPECT_TRUE(starts_with(result.out, expected)) << result.out;
  }
}

TEST(RunDriverTest, RefusedMenuKeysRepeatOnlyTheChoicesAndAreNotShown) {
  const tool_result result = run_tool("x\n7s4\n4\n1\n10\n0 0 0\nB");
  const std::string expected = std::string("\n   Your choices are:\n") + CHOICES + CHOICES + CHOICES +
                               CHOICES + "\n\n\n        -=< SPHERES >=-\n";
  EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
}

TEST(RunDriverTest, BothCasesOfAMenuKeyPickTheSameShape) {
  const struct {
    const char* keys;
    const char* title;
  } cases[] = {{"sS", "SPHERES"}, {"gG", "GRIDS"}, {"pP", "SPIRALS"}};
  for (const auto& c : cases) {
    for (const char* key = c.keys; *key; ++key) {
      const tool_result result = run_tool(std::string(1, *key));
      EXPECT_NE(result.out.find(std::string(CHOICES) + "\n\n\n        -=< " + c.title + " >=-\n"),
                std::string::npos)
          << *key;
    }
  }
}

TEST(RunDriverTest, AKeyPromptEchoesItsKeysAndRepeatsOnRefusedOnes) {
  const tool_result result = run_tool("s4\n4\n1\n10\n0 0 0\nx\nb");
  const std::string look = "\nDo you want Beaded or Smooth (B or S)\n";
  EXPECT_NE(result.out.find(look + "x" + look + "\n" + look + "b\n\n  Total #"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.status, 0);
}

// A byte above ASCII is a key like any other: 0xFF, which a signed char would make
// the end of input, is refused at the menu without being shown, and echoed and
// refused at a key prompt.
TEST(RunDriverTest, AByteOfAllOnesIsARefusedKey) {
  const tool_result result = run_tool("\xffs4\n4\n1\n10\n0 0 0\n\xff\xffS");
  EXPECT_EQ(result.status, 0);
  const std::string look = "\nDo you want Beaded or Smooth (B or S)\n";
  EXPECT_NE(result.out.find(std::string(CHOICES) + CHOICES + "\n\n\n        -=< SPHERES >=-\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(look + "\xff" + look + "\xff" + look + "S\n\n  Total #"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.file, golden("spheres_smooth_4x4.vo"));
}

TEST(RunDriverTest, AnEnterAfterTheMenuKeyIsAnEmptyFirstAnswer) {
  // The empty line leaves the horizontal count at 0, and the step divides by it.
  scratch_dir dir;
  const tool_result result = run_tool_in(dir, "s\n4\n1\n10\n0 0 0\nB");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, FP_DIVIDE);
  EXPECT_FALSE(result.wrote_file);
}

TEST(RunDriverTest, AZeroCountStopsAfterTheLastAnswerAndLeavesTheOldFile) {
  const char* inputs[] = {"s4\n0\n1\n10\n0 0 0\nS", "s0\n4\n1\n10\n0 0 0\nS", "sabc\n4\n1\n10\n0 0 0\nS"};
  for (const char* input : inputs) {
    scratch_dir dir;
    write_file(dir.file("sphere.vo"), "earlier run");
    const tool_result result = run_tool_in(dir, input);
    EXPECT_EQ(result.status, 3) << input;
    EXPECT_EQ(result.err, FP_DIVIDE) << input;
    EXPECT_EQ(result.file, "earlier run") << input;
    // The stop comes after the look question and prints nothing more.
    EXPECT_TRUE(ends_with(result.out, "\nDo you want Beaded or Smooth (B or S)\nS")) << input;
  }
}

TEST(RunDriverTest, AnOverflowInTheSumsStopsBeforeTheRecordThatOverflowed) {
  // Position 0 of ring 0 has y = 0, so its sphere is written; position 1 has
  // y = 3e38, and 3e38 + 3e38 is too large for a float.
  const tool_result result = run_tool("s4\n4\n1\n3e38\n0 3e38 0\nS");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "Floating point error: Overflow.\nAbnormal program termination\n");
  const std::vector<std::string> lines = file_lines(result.file);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "   --------------------------------------------------------*/");
  EXPECT_EQ(lines.back(),
            "sphere { center  300000000549775575777803994281145270272.000  "
            "300000000549775575777803994281145270272.000"
            "   0.000 radius  1.000 }");
  EXPECT_EQ(result.out.find("Total"), std::string::npos);
}

TEST(RunDriverTest, AnInfiniteRadiusIsADomainError) {
  // A float answer beyond the float range is an infinity; 0 times it is invalid.
  const tool_result result = run_tool("s4\n4\n1\n1e39\n0 0 0\nB");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "Floating point error: Domain.\nAbnormal program termination\n");
  EXPECT_NE(result.file.find("TOTAL SPHERE RADIUS =      inf"), std::string::npos);
  EXPECT_EQ(result.file.find("sphere {"), std::string::npos);
}

TEST(RunDriverTest, OffsetAnswersTakeUpToThreeNumbers) {
  const struct {
    const char* answer;
    const char* x;
    const char* y;
    const char* z;
  } cases[] = {
      {"1-2-3", "   1.000", "  -2.000", "  -3.000"}, {"1 2", "   1.000", "   2.000", "   0.000"},
      {"1,2,3", "   1.000", "   0.000", "   0.000"}, {"inf 2 3", "   0.000", "   0.000", "   0.000"},
      {"0x1p3", "   0.000", "   0.000", "   0.000"},
  };
  for (const auto& c : cases) {
    const tool_result result = run_tool(std::string("s1\n1\n1\n1\n") + c.answer + "\nB");
    EXPECT_NE(result.file.find(std::string("OFF-CENTER X AXIS = ") + c.x + "\r\n"), std::string::npos)
        << c.answer;
    EXPECT_NE(result.file.find(std::string("OFF-CENTER Y AXIS = ") + c.y + "\r\n"), std::string::npos)
        << c.answer;
    EXPECT_NE(result.file.find(std::string("OFF-CENTER Z AXIS = ") + c.z + "\r\n"), std::string::npos)
        << c.answer;
  }
}

TEST(RunDriverTest, AnswersLongerThanTheLineAreCut) {
  // 129 characters are kept: a count typed as 128 blanks and "12" reads as 1.
  const tool_result result = run_tool("s" + std::string(128, ' ') + "12\n1\n1\n1\n0 0 0\nB");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.file.find("HORIZONTAL SPHERES = 1\r\n"), std::string::npos);
  // The rest of the long line is dropped, not taken as the next answer.
  EXPECT_NE(result.file.find("VERTICAL SPHERES = 1\r\n"), std::string::npos);
}

TEST(RunDriverTest, IntegerAnswersWrapToSixteenBits) {
  const tool_result result = run_tool("s65537\n-65535\n1\n1\n0 0 0\nB");
  EXPECT_NE(result.file.find("HORIZONTAL SPHERES = 1\r\n"), std::string::npos);
  EXPECT_NE(result.file.find("VERTICAL SPHERES = 1\r\n"), std::string::npos);
}

TEST(RunDriverTest, EndOfInputAtAKeyEndsTheRunBeforeTheFile) {
  const char* inputs[] = {"", "x", "s4\n4\n1\n10\n0 0 0\n", "s4\n4\n1\n10\n0 0 0\nq"};
  for (const char* input : inputs) {
    scratch_dir dir;
    const tool_result result = run_tool_in(dir, input);
    EXPECT_EQ(result.status, 1) << input;
    EXPECT_EQ(result.err, "orbiform: input ended before the answers were complete\n") << input;
    EXPECT_FALSE(result.wrote_file) << input;
  }
}

TEST(RunDriverTest, EndOfInputAtALineIsAnEmptyAnswer) {
  // The counts stay 0, so the spiral's step divides by zero after the last question,
  // which in the CTDS dialect is a line too.
  const tool_result result = run_tool("pf", {"-CT"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, FP_DIVIDE);
}

TEST(RunDriverTest, CrLfLineEndsOfTheAnswersChangeNothing) {
  const golden_run runs[] = {
      {"spheres_smooth_4x4.vo", "s4\n4\n1\n10\n0 0 0\nS", {}},
      {"spheres_ctds_4x4_groups5.vo", "s4\n4\n1\n10\n0 0 0\n5\n", {"-CT"}},
      {"grids_extended_ctds.vo", "g4\n0\n1\n4\n1\n2\n0.5\n10\n1 2 3\n", {"-XT", "-CT"}},
      {"spirals_backwards_smooth_1x4.vo", "pB1\n4\n1\n2\n1\n10\n1 2 3\ns", {}},
  };
  for (const golden_run& r : runs) {
    std::string crlf;
    for (const char c : r.input) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const tool_result result = run_tool(crlf, r.options);
    EXPECT_EQ(result.status, 0) << r.name;
    EXPECT_EQ(result.file, golden(r.name)) << r.name;
    EXPECT_EQ(result.out, run_tool(r.input, r.options).out) << r.name;
  }
  // A "\r" elsewhere is part of the answer, not a line end of its own.
  const tool_result inner = run_tool("s3\r2\n5\n1\n10\n0 0 0\nB");
  EXPECT_NE(inner.file.find("HORIZONTAL SPHERES = 3\r\n"), std::string::npos);
  EXPECT_NE(inner.file.find("VERTICAL SPHERES = 5\r\n"), std::string::npos);
}

TEST(RunDriverTest, AFileThatCannotBeOpenedEndsTheRunWithItsMessage) {
  scratch_dir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("sphere.vo")));
  const tool_result result = run_tool_in(dir, "s4\n4\n1\n10\n0 0 0\nS");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(ends_with(result.out, "(B or S)\nSError opening text file for writing\n")) << result.out;
}

TEST(RunDriverTest, AFailedWriteIsReportedAndNotCountedAsDone) {
  if (FULL_DEVICE == nullptr) GTEST_SKIP() << "no device here on which every write fails";
  scratch_dir dir;
  std::filesystem::create_symlink(FULL_DEVICE, dir.file("sphere.vo"));
  const tool_result result = run_tool_in(dir, "s4\n4\n1\n10\n0 0 0\nS");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "orbiform: cannot write sphere.vo: No space left on device\n");
  EXPECT_EQ(result.out.find("Total"), std::string::npos);
}

TEST(RunDriverTest, APipeIsNeverTakenForATerminal) {
  // ESC, NUL and 0xFF from a pipe are plain keys, refused at the menu like any other,
  // and plain bytes inside a line: the answers after them stay in step.
  const std::string input =
      typed({'\x1b', '\0', '\xff', 's', "3\x1b[B", "2\xff", "0.5\x1b", "10", "1 2 3", '\x1b', 'B'});
  const tool_result result = run_tool(input);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find(std::string("\n   Your choices are:\n") + CHOICES + CHOICES + CHOICES + CHOICES +
                            "\n\n\n        -=< SPHERES >=-\n"),
            std::string::npos);
  const std::string look = "\nDo you want Beaded or Smooth (B or S)\n";
  EXPECT_NE(result.out.find(look + "\x1b" + look + "B\n\n  Total #"), std::string::npos) << result.out;
  EXPECT_EQ(result.file, golden("spheres_beaded_3x2_offset.vo"));
}

TEST(RunDriverTest, RunningAgainReplacesTheWholeFile) {
  scratch_dir dir;
  write_file(dir.file("sphere.vo"), std::string(100000, 'x'));
  const tool_result result = run_tool_in(dir, "s3\n2\n0.5\n10\n1 2 3\nB");
  EXPECT_EQ(result.file, golden("spheres_beaded_3x2_offset.vo"));
}

}  // namespace
