// A run of bytes at a place of its own in the output, gathered in a buffer and
// written there in large pieces: formats whose parts follow one another in the
// file but are made side by side write each part through one of these.
#pragma once

#include <cstdint>
#include <memory>

#include "export/output_buffer.h"

class file_region {
 public:
  file_region(output_buffer& out, uint64_t offset)
      : out_(&out), offset_(offset), buffer_(new char[CAPACITY]), used_(0) {}

  // Room for n bytes (at most CAPACITY), to be filled at once.
  char* claim(size_t n) {
    if (used_ + n > CAPACITY) flush();
    char* at = buffer_.get() + used_;
    used_ += n;
    return at;
  }

  void flush() {
    if (used_ == 0) return;
    out_->put_at(offset_, buffer_.get(), used_);
    offset_ += used_;
    used_ = 0;
  }

  // Where the next byte goes.
  uint64_t end() const { return offset_ + used_; }

 private:
  static constexpr size_t CAPACITY = size_t(1) << 20;
  output_buffer* out_;
  uint64_t offset_;
  std::unique_ptr<char[]> buffer_;
  size_t used_;
};
