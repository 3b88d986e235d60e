// The one buffer every writer writes through: text and numbers put in place,
// handed on in large pieces to a file or a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class output_buffer {
 public:
  static constexpr size_t CAPACITY = 64 * 1024;

  // Writes to file, or with file null appends to text.
  output_buffer(std::FILE* file, std::string* text);
  ~output_buffer();
  output_buffer(const output_buffer&) = delete;
  output_buffer& operator=(const output_buffer&) = delete;

  void put(std::string_view text) {
    if (size_t(limit_ - at_) < text.size()) return put_long(text);
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void put(char c) {
    if (at_ == limit_) flush();
    *at_++ = c;
  }

  // Room for bytes (at most CAPACITY) at the pointer returned, for a writer that
  // lays out a line in place; wrote then takes the end of what it wrote there.
  char* room(size_t bytes) {
    if (size_t(limit_ - at_) < bytes) flush();
    return at_;
  }
  void wrote(char* end) { at_ = end; }

  // A number read from a file's text, exactly: its shortest decimal, with no
  // "-0". A value of at most three decimals is written without a detour.
  void put_exact(double value) { at_ = write_exact(room_for_number(), value); }
  // put_exact's text of value at p, which has room for NUMBER_TEXT_ROOM bytes; its end.
  static constexpr size_t NUMBER_TEXT_ROOM = 40;
  static char* write_exact(char* p, double value);
  // A computed number to nine significant digits, as "%.9g" writes it, with no "-0".
  void put_rounded(double value);
  void put_count(unsigned long long value);
  // The first size bytes of text, copied as all N of them: a text of varying
  // length kept in a fixed place costs one copy of known size.
  template <size_t N>
  void put_prefix(const char (&text)[N], size_t size) {
    static_assert(N <= CAPACITY, "a prefix fits the buffer");
    if (size_t(limit_ - at_) < N) flush();
    std::memcpy(at_, text, N);
    at_ += size;
  }

  // Hands on what is buffered; false if any write so far failed.
  bool flush();
  int error() const { return error_; }  // the errno of the first failed write

  // Hands on what is buffered, then writes bytes at offset from the start of the
  // output, which is not moved: for formats that lay out parts side by side or
  // fill in a header at the end. Offsets past the end leave zeros between.
  bool put_at(uint64_t offset, const char* bytes, size_t size);

 private:
  static constexpr size_t NUMBER_ROOM = NUMBER_TEXT_ROOM;
  char* room_for_number() {
    if (size_t(limit_ - at_) < NUMBER_ROOM) flush();
    return at_;
  }
  void put_long(std::string_view text);

  std::FILE* file_;
  std::string* text_;
  std::unique_ptr<char[]> buffer_;
  char* at_;
  char* limit_;
  bool failed_ = false;
  int error_ = 0;
};
