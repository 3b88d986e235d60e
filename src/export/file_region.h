// A run of bytes at a place of its own in an output file, gathered in a buffer
// and written there in large pieces: formats whose parts follow one another in
// the file but are made side by side write each part through one of these.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

class file_region {
 public:
  file_region(std::ostream& out, uint64_t offset) : out_(&out), offset_(offset) { buffer_.reserve(CAPACITY); }

  void put(const void* bytes, size_t n) {
    if (buffer_.size() + n > CAPACITY) flush();
    const char* from = static_cast<const char*>(bytes);
    buffer_.insert(buffer_.end(), from, from + n);
  }

  void flush() {
    if (buffer_.empty()) return;
    out_->seekp(std::streamoff(offset_));
    out_->write(buffer_.data(), std::streamsize(buffer_.size()));
    offset_ += buffer_.size();
    buffer_.clear();
  }

  // Where the next byte goes.
  uint64_t end() const { return offset_ + buffer_.size(); }

 private:
  static constexpr size_t CAPACITY = size_t(1) << 20;
  std::ostream* out_;
  uint64_t offset_;
  std::vector<char> buffer_;
};
