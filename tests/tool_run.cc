// The tool run as the tests run it, and the helpers that read what it wrote.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tool_process.h"

tool_result run_tool(const std::string& input, const std::vector<std::string>& options) {
  scratch_dir dir;
  return run_tool_in(dir, input, options);
}

tool_result run_tool_in(const scratch_dir& dir, const std::string& input,
                        const std::vector<std::string>& options) {
  const process_result run = run_process(ORBIFORM_BIN, options, dir.path(), input);
  tool_result result{};
  result.status = run.status;
  result.out = with_posix_line_ends(run.out);
  result.err = with_posix_line_ends(run.err);
  const std::filesystem::path file = dir.file("sphere.vo");
  result.wrote_file = std::filesystem::exists(file);
  if (std::filesystem::is_regular_file(file)) result.file = read_file(file.string());
  return result;
}

std::string console_text(const std::string& text) {
  if (std::string(CONSOLE_LINE_END) == "\n") return text;
  std::string console;
  for (char c : text) {
    if (c == '\n') {
      console += CONSOLE_LINE_END;
    } else {
      console += c;
    }
  }
  return console;
}

std::string with_posix_line_ends(const std::string& console) {
  const std::string line_end = CONSOLE_LINE_END;
  if (line_end == "\n") return console;
  std::string text;
  for (size_t at = 0; at < console.size();) {
    if (console.compare(at, line_end.size(), line_end) == 0) {
      text += '\n';
      at += line_end.size();
    } else {
      text += console[at++];
    }
  }
  EXPECT_EQ(console, console_text(text))
      << "every line end should be " << (line_end == "\r\n" ? "CR LF" : line_end);
  return text;
}

std::string typed(std::initializer_list<answer> answers) {
  std::string input;
  for (const answer& a : answers) input += a.text;
  return input;
}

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
