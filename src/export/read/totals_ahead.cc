// A file's totals line, looked up at its end before the file is read.
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/read/vo_reader.h"

namespace {

// The count after label in tail, or -1.
long long count_after(const std::string& tail, const char* label) {
  const size_t at = tail.rfind(label);
  if (at == std::string::npos) return -1;
  const char* digits = tail.c_str() + at + std::strlen(label);
  char* end = nullptr;
  const long long count = std::strtoll(digits, &end, 10);
  return end == digits || count < 0 ? -1 : count;
}

bool totals_in(const std::string& tail, vo_summary& totals) {
  totals = vo_summary{};
  const long long coordinates = count_after(tail, "; TOTAL # coordinates  = ");
  if (coordinates >= 0) {
    totals.ctds = true;
    // GRIDS closes each cell's outline with a corner it does not count.
    totals.spheres = coordinates + coordinates / 4 + 1;
    return true;
  }
  const long long spheres = count_after(tail, "// TOTAL # SPHERES  = ");
  const long long others = count_after(tail, "// TOTAL # CONES OR POLYGONS = ");
  if (spheres < 0 || others < 0) return false;
  totals.spheres = spheres;
  totals.cones = totals.polygons = others;  // the line counts both as one
  return true;
}

constexpr long TAIL = 256;  // the totals lines and more

}  // namespace

bool vo_source::totals_ahead(vo_summary& totals) const {
  if (file_ == nullptr) {
    const size_t tail = std::min(bytes_.size(), size_t(TAIL));
    return totals_in(std::string(bytes_.substr(bytes_.size() - tail)), totals);
  }
  if (!seekable_) return false;
  std::fpos_t here;
  if (std::fgetpos(file_, &here) != 0) return false;
  std::string tail(size_t(TAIL), '\0');
  size_t got = 0;
  if (std::fseek(file_, -TAIL, SEEK_END) == 0 || std::fsetpos(file_, &start_) == 0) {
    got = std::fread(&tail[0], 1, tail.size(), file_);
  }
  tail.resize(got);
  std::clearerr(file_);
  if (std::fsetpos(file_, &here) != 0) return false;
  return totals_in(tail, totals);
}
