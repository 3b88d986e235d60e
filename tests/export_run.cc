// The exporter's runs through the tests' process plumbing.
#include "export_run.h"

#include <sstream>

#include "tool_process.h"
#include "tool_run.h"

command_result run_command(const std::string& command) {
  const process_result result = run_shell(command);
  return {result.status, result.out};
}

std::string missing_program(const char* program, const char* package) {
  // Without a POSIX shell the probe below cannot run, so the reason is given before it.
  if (!HAVE_POSIX_SHELL) return std::string(program) + " runs in the tests of the POSIX build only";
  if (run_command(std::string("command -v ") + program).status != 0) {
    return std::string(program) + " is not installed (Debian: " + package + ")";
  }
  return "";
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream split(text);
  // Runs of white space make no empty words, and blank text gives an empty list.
  for (std::string word; split >> word;) words.push_back(word);
  return words;
}

command_result run_export(const std::vector<std::string>& arguments, bool both) {
  // The arguments go as a list, so a path with spaces stays one argument; the run starts in the
  // current directory with empty input.
  const process_result result = run_process(EXPORT_BIN, arguments, ".", "");
  return {result.status, with_posix_line_ends(result.out) + (both ? with_posix_line_ends(result.err) : "")};
}
