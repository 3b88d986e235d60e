// A run of bytes at a place of its own in the output, gathered in a buffer and
// written there in large pieces by the background writer: formats whose parts
// follow one another in the file but are made side by side write each part
// through one of these.
#pragma once

#include <cstdint>
#include <memory>

#include "export/files/background_writer.h"

class file_region {
 public:
  static constexpr size_t CAPACITY = background_writer::PIECE;

  file_region(background_writer& writer, uint64_t offset) : writer_(writer), offset_(offset) {}
  ~file_region() { flush(); }
  file_region(const file_region&) = delete;
  file_region& operator=(const file_region&) = delete;

  // Room for n bytes (at most CAPACITY), to be filled at once.
  char* claim(size_t n) {
    if (used_ + n > CAPACITY) flush();
    if (!buffer_) buffer_ = writer_.take();
    char* at = buffer_.get() + used_;
    used_ += n;
    return at;
  }

  // Queues what is gathered; the background writer's drain waits for it.
  void flush() {
    if (used_ == 0) return;
    writer_.write(offset_, std::move(buffer_), used_);
    offset_ += used_;
    used_ = 0;
  }

 private:
  background_writer& writer_;
  uint64_t offset_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};
