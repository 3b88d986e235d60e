// Runs orbiform-export, and the build machine's programs that read what it wrote,
// as the exporter's end-to-end tests do.
#pragma once

#include <string>
#include <vector>

struct command_result {
  int status;
  std::string output;  // standard output and standard error
};

// Runs command through the POSIX shell, its standard error joined to the output.
command_result run_command(const std::string& command);

// Why the checks with a build machine's program cannot run here, or "" when they can.
std::string missing_program(const char* program, const char* package);

// The words of text, split at white space.
std::vector<std::string> words_of(const std::string& text);

// The exporter's run, without a shell; with both, its standard error follows its
// standard output, each with "\n" line ends.
command_result run_export(const std::vector<std::string>& arguments, bool both = true);
