// The whole of orbiform-export behind its main: the arguments in, the exit
// status out, so that the fuzzing harness can run the command line too.
#pragma once

#include <string>

int export_command(int argc, char** argv);

// The text of --help: the formats of the table of formats (formats/format_table.h),
// then the options.
std::string export_usage();
