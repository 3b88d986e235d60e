// orbiform-export: turns a "sphere.vo" into a POV-Ray scene or a mesh.
#include <csignal>

#include "export/export_command.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // Past a file-size limit a write fails and is reported, instead of a signal
  // ending the export without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  // A summary sent to a reader that is gone is a failed write, said on standard
  // error, not a signal that ends an export already in place.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  return export_command(argc, argv);
}
