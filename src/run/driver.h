// The whole run of the tool, from the command-line words to the exit status.
#pragma once

// Runs the dialogue and writes "sphere.vo"; returns 0 after a completed run. The
// failures end the process themselves with their own status (1 or 3).
int run_orbiform(int argc, char** argv);
