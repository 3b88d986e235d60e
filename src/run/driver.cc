// The run driver: options, banner and menu, one shape, the totals.
#include "run/driver.h"

#include <cstdio>

#include "output/fp_stop.h"
#include "output/output_file.h"
#include "run/console.h"
#include "run/prompts.h"
#include "run/run_state.h"
#include "shapes/shapes.h"

namespace {

// The whole word, ignoring the case of the ASCII letters only.
bool is_option(const char* word, const char* option) {
  // The end marker is compared like any other character, so both words must end together: "-xt"
  // matches "-XT", while "-xtra" fails where 'R' meets the option's '\0'. Only word is folded, so
  // option must be given in capitals.
  for (;; ++word, ++option) {
    char c = *word;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != *option) return false;
    if (c == '\0') return true;
  }
}

}  // namespace

int run_orbiform(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (is_option(argv[i], "-XT")) run.extended = 1;
    if (is_option(argv[i], "-CT")) run.ctds = 1;
  }
  // Must come before the menu: it settles whether a key is taken as typed or as the next byte of
  // buffered input.
  console_start();
  start_fp_watch();

  console_write("\n\n\n                    O R B I F O R M");
  console_write("\n                      VERSION 1.1");
  console_write("\n              Written By:  LORN QUILLFEAT");
  if (run.ctds == 1) console_write("\n\n                 CTDS output option ON");
  if (run.extended == 1) console_write("\n\n                  Extended options ON");
  console_write("\n\n   Please select what type sphere you want me to calculate.");
  console_write("\n   Your choices are:\n");

  switch (ask_key("\n   S = SPHERES   G = GRIDS   P = SPIRALS", "SGPsgp", false)) {
    case 'S':
    case 's':
      make_spheres(run.ctds);
      break;
    case 'G':
    case 'g':
      make_grids(run.extended, run.ctds);
      break;
    // ask_key returns accepted characters only, so what is left here is 'P' or 'p'.
    default:
      make_spiral(run.ctds);
      break;
  }
  write_trailer(run.ctds);

  // These two lines may wait in stdout's buffer until the console_write below flushes them. The
  // casts make the 64-bit counts match %lld where int64_t is a plain long.
  std::printf("\n\n  Total # spheres generated  = %lld", static_cast<long long>(run.sphere_count));
  std::printf("\n  Total # cones or polygons = %lld", static_cast<long long>(run.cone_polygon_count));
  console_write("\n\n  Thank You for using ORBIFORM.\n\n");
  return console_end_status();
}
