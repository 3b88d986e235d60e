// The solids a counting pass found, kept as their binary records in a temporary
// file, so that the writing pass reads them back instead of parsing the text
// again; with a word for each record merged, so that a spill that fails still
// tells a second reading of the text which records were merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class solid_spill {
 public:
  solid_spill() = default;
  ~solid_spill();
  solid_spill(const solid_spill&) = delete;
  solid_spill& operator=(const solid_spill&) = delete;

  // Empties the spill for a new counting pass.
  void restart();
  // Adds a record of bytes bytes (a multiple of 8, at most MOST_BYTES) and kind.
  void add(int kind, const void* record, size_t bytes) {
    if (!good_) return;
    const size_t words = bytes / sizeof(uint64_t);
    if (used_ + 1 + words > buffer_.size() && !flush()) return;
    buffer_[used_] = uint64_t(kind) | uint64_t(words) << 8;
    std::memcpy(&buffer_[used_ + 1], record, bytes);
    used_ += 1 + words;
  }
  // Notes that a record of kind was merged into an earlier one: a word of its
  // own, which replay() passes over and decisions() tells.
  void add_merged(int kind) {
    if (!good_) return;
    if (used_ + 1 > buffer_.size() && !flush()) return;
    buffer_[used_++] = uint64_t(kind);
  }
  bool good() const { return good_; }
  // After a failed write: hands each record added since restart, as far as it
  // got into the file or still is in the buffer, in order, to
  // decide(kind, merged). Throws mesh_error when the file cannot be read back.
  template <typename Decide>
  void decisions(Decide decide) {
    std::vector<uint64_t> lost(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(used_));
    if (written_ != 0) {
      // Only the writes that went through whole; the buffer holds the rest.
      rewind_for_reading();
      uint64_t left = written_;
      size_t start = 0, end = 0;
      while (left != 0 && fill(start, end)) {
        while (start < end && left != 0) {
          const size_t words = size_t(buffer_[start] >> 8 & 0xff);
          if (end - start < 1 + words) break;
          decide(int(buffer_[start] & 0xff), words == 0);
          start += 1 + words;
          left -= 1 + words;
        }
      }
    }
    for (size_t at = 0; at < lost.size(); at += 1 + size_t(lost[at] >> 8 & 0xff))
      decide(int(lost[at] & 0xff), (lost[at] >> 8 & 0xff) == 0);
  }
  // Whether every record added since restart is in the file: false when no
  // temporary file could be made or written, with why the reason, and the text
  // must be read again.
  bool complete(std::string& why);
  // Hands every record, in order, to take(kind, words), the merged ones left
  // out. Throws mesh_error when the file cannot be read back.
  template <typename Take>
  void replay(Take take) {
    rewind_for_reading();
    size_t start = 0, end = 0;
    while (fill(start, end)) {
      while (start < end) {
        const uint64_t head = buffer_[start];
        const size_t words = size_t(head >> 8);
        if (end - start < 1 + words) break;
        if (words != 0) take(int(head & 0xff), &buffer_[start + 1]);
        start += 1 + words;
      }
    }
  }

  static constexpr size_t MOST_BYTES = 13 * sizeof(uint64_t);

 private:
  // Writes the buffer out; false, keeping it, when the file will not take it.
  bool flush();
  void rewind_for_reading();
  // Moves the words from start to end to the front and reads more after them;
  // false at the end of the file with nothing left.
  bool fill(size_t& start, size_t& end);

  std::FILE* file_ = nullptr;
  std::vector<uint64_t> buffer_;
  size_t used_ = 0;
  uint64_t written_ = 0;  // words in the file from whole writes
  bool good_ = false;
  std::string why_;  // why the spill is not good
};
