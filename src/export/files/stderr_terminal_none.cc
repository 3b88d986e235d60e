// WebAssembly: node's file system and a page's worker call every stream a
// terminal, a file and a pipe alike, so no progress line is drawn there: it
// would land in whatever standard error is.
#include "export/files/progress_system.h"

bool standard_error_is_terminal() { return false; }
