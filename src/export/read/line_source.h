// The lines of a file, or of bytes in memory, through one fixed buffer: the
// reader never holds more of its input than one buffer's worth.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

#include "export/read/input_check.h"

class line_source {
 public:
  static constexpr size_t CAPACITY = 64 * 1024;  // also the longest line
  static constexpr size_t SLACK = 32;  // bytes readable past the end of any line given, for word-wide reads

  // Reads file from where it stands (best unbuffered by stdio, so that this
  // buffer is the only one), or with file null the bytes; adds what it reads of
  // file to check, if given. Throws input_error when the first read fails, and
  // input_changed once file gives more bytes than check allows.
  line_source(std::FILE* file, std::string_view bytes, input_check* check = nullptr);

  // The next line without its line end (LF, or CR LF); false at the end. A line
  // end at the very end starts no further line. Throws vo_error for a line longer
  // than CAPACITY and input_error when reading fails.
  bool next(std::string_view& line);

  size_t number() const { return number_; }  // of the last line given, from 1
  bool empty() const { return begin_ == end_ && at_end_; }
  char first() const { return *begin_; }  // before the first next(), unless empty()
  // What the buffer holds now: before the first next(), the input's first bytes.
  std::string_view buffered() const { return std::string_view(begin_, size_t(end_ - begin_)); }

 private:
  void fill();

  std::FILE* file_;
  input_check* check_;
  std::string_view bytes_;  // what is left of a memory input
  std::unique_ptr<char[]> buffer_;
  const char* begin_;  // the unread part of buffer_
  const char* end_;
  bool at_end_ = false;
  size_t number_ = 0;
};
