// A file's totals lines, read from its end before the rest: only the last lines,
// only in the dialect its first byte tells, and never more records than its size
// holds, so that no text of its own makes the tables larger than the file.
#include <algorithm>
#include <string>
#include <string_view>

#include "export/read/decimal_text.h"
#include "export/read/totals_lines.h"
#include "export/read/vo_reader.h"

namespace {

constexpr size_t TAIL = 256;  // both totals lines, their longest counts and line ends

// Takes the last line off text, without its line end; false where text (cut
// short at its start unless whole) does not hold all of it.
bool take_last_line(std::string_view& text, bool whole, std::string_view& line) {
  const size_t start = text.rfind('\n');
  if (start == std::string_view::npos && !whole) return false;
  line = start == std::string_view::npos ? text : text.substr(start + 1);
  text = start == std::string_view::npos ? std::string_view() : text.substr(0, start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

// The count of a totals line with label, as the reader takes it.
bool count_of(std::string_view line, std::string_view label, long long& count) {
  return line.substr(0, label.size()) == label && parse_count(line.substr(label.size()), count);
}

// first: the file's first byte; tail: its last bytes, whole when whole; size:
// its bytes.
bool totals_in(char first, std::string_view tail, bool whole, unsigned long long size, vo_summary& totals) {
  totals = vo_summary{};
  if (!tail.empty() && tail.back() == '\n') tail.remove_suffix(1);  // the one line end allowed after
  std::string_view last, before;
  if (!take_last_line(tail, whole, last)) return false;
  const auto most = [size](long long count, size_t shortest) {
    return (long long)std::min<unsigned long long>((unsigned long long)count, size / shortest);
  };
  long long count = 0;
  if (first == ';') {
    if (!count_of(last, COORDINATES_TOTAL, count)) return false;
    totals.ctds = true;
    // GRIDS closes each cell's outline with a corner it does not count.
    const long long coordinates = most(count, SHORTEST_COORDINATE);
    totals.spheres = most(coordinates + coordinates / 4 + 1, SHORTEST_COORDINATE);
    return true;
  }
  if (first != '\r' && first != '\n') return false;
  long long others = 0;
  if (!count_of(last, OTHERS_TOTAL, others) || !take_last_line(tail, whole, before) ||
      !count_of(before, SPHERES_TOTAL, count)) {
    return false;
  }
  totals.spheres = most(count, SHORTEST_SPHERE);
  // The line counts both kinds as one: either may be all of them.
  totals.cones = most(others, SHORTEST_CONE);
  totals.polygons = most(others, SHORTEST_POLYGON);
  return true;
}

}  // namespace

bool vo_source::totals_ahead(vo_summary& totals) const {
  if (file_ == nullptr) {
    if (bytes_.empty()) return false;
    const size_t tail = std::min(bytes_.size(), TAIL);
    return totals_in(bytes_[0], bytes_.substr(bytes_.size() - tail), tail == bytes_.size(), bytes_.size(),
                     totals);
  }
  if (!seekable_) return false;
  std::fpos_t here;
  if (std::fgetpos(file_, &here) != 0) return false;
  // Where the system cannot tell the size (a long too short for it), no hint.
  bool found = false;
  if (std::fsetpos(file_, &start_) == 0) {
    const long begin = std::ftell(file_);
    const int first = std::fgetc(file_);
    if (begin >= 0 && first != EOF && std::fseek(file_, 0, SEEK_END) == 0) {
      const long end = std::ftell(file_);
      if (end > begin) {
        const size_t size = size_t(end - begin);
        std::string tail(std::min(size, TAIL), '\0');
        if (std::fseek(file_, -long(tail.size()), SEEK_END) == 0 &&
            std::fread(&tail[0], 1, tail.size(), file_) == tail.size()) {
          found = totals_in(char(first), tail, tail.size() == size, size, totals);
        }
      }
    }
  }
  std::clearerr(file_);
  return std::fsetpos(file_, &here) == 0 && found;
}
