// The whole of orbiform-export behind its main: the arguments in, the exit
// status out, so that the fuzzing harness can run the command line too.
#pragma once

int export_command(int argc, char** argv);
