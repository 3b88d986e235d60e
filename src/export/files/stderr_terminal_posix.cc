// POSIX: standard error is a terminal where isatty(3) says so.
#include <unistd.h>

#include "export/files/progress_system.h"

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }
