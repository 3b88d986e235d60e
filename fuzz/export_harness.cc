// AFL++ harness over orbiform-export's reading and writing: any bytes either read
// as a whole "sphere.vo", and then export to both formats, or are refused with a
// line number. Anything else (another exception, a crash, a hang) is a finding.
// Inputs are bounded here: at most 64 KiB, meshes at the lowest resolution.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "export/obj_mesh.h"
#include "export/pov_scene.h"
#include "export/vo_file.h"

namespace {

void export_both(const std::string& bytes) {
  vo_file file;
  try {
    file = read_vo(bytes);
  } catch (const vo_error& error) {
    if (error.line() == 0) std::abort();
    return;
  }
  std::ostringstream scene, mesh;
  const pov_counts drawn = write_pov(file, scene);
  const mesh_counts meshed = write_obj(file, mesh, 3);
  const size_t records = file.spheres.size() + file.cones.size() + file.polygons.size();
  if (drawn.spheres + drawn.cones + drawn.polygons + drawn.skipped != records) std::abort();
  if (meshed.skipped != drawn.skipped) std::abort();
}

}  // namespace

__AFL_FUZZ_INIT();

// AFL++'s persistent mode: many test cases in one process, each in AFL's buffer.
int main() {
  __AFL_INIT();
  const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
  while (__AFL_LOOP(10000)) {
    const size_t length = std::min<size_t>(__AFL_FUZZ_TESTCASE_LEN, 65536);
    export_both(std::string(reinterpret_cast<const char*>(buffer), length));
  }
  return 0;
}
