// Numbers in std::to_chars's texts (files/number_text.h), the file's three-decimal values as integers.
#include "export/files/output_buffer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "export/files/number_text.h"
#include "export/files/write_at.h"

output_buffer::output_buffer(std::FILE* file, std::string* text)
    : file_(file), text_(text), buffer_(new char[CAPACITY]), at_(buffer_.get()), limit_(at_ + CAPACITY) {
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

output_buffer::~output_buffer() { flush(); }

bool output_buffer::flush() {
  const size_t size = size_t(at_ - buffer_.get());
  if (size != 0 && !failed_) {
    if (file_ != nullptr) {
      failed_ = std::fwrite(buffer_.get(), 1, size, file_) != size;
      if (failed_) error_ = errno != 0 ? errno : EIO;
    } else {
      text_->append(buffer_.get(), size);
    }
  }
  at_ = buffer_.get();
  return !failed_;
}

bool output_buffer::put_at(uint64_t offset, const char* bytes, size_t size) {
  if (!flush()) return false;
  if (file_ != nullptr) {
    errno = 0;
    failed_ = !write_at(file_, offset, bytes, size);
    if (failed_) error_ = errno != 0 ? errno : EIO;
  } else {
    if (text_->size() < offset + size) text_->resize(size_t(offset + size), '\0');
    text_->replace(size_t(offset), size, bytes, size);
  }
  return !failed_;
}

void output_buffer::put_long(std::string_view text) {
  while (!text.empty()) {
    if (at_ == limit_) flush();
    const size_t part = std::min(text.size(), size_t(limit_ - at_));
    for (size_t i = 0; i < part; ++i) *at_++ = text[i];
    text.remove_prefix(part);
  }
}

namespace {

// The text of every whole part below 1000 and of every thousandths part, the
// latter with its point and without trailing zeros (71 is ".071", 500 ".5", 0 "").
struct small_texts {
  char whole[1000][4];
  unsigned char whole_length[1000];
  char fraction[1000][4];
  unsigned char fraction_length[1000];

  small_texts() {
    for (int i = 0; i < 1000; ++i) {
      whole_length[i] = (unsigned char)(std::to_chars(whole[i], whole[i] + 4, i).ptr - whole[i]);
      const char digits[3] = {char('0' + i / 100), char('0' + i / 10 % 10), char('0' + i % 10)};
      int kept = 3;
      while (kept > 0 && digits[kept - 1] == '0') --kept;
      fraction[i][0] = '.';
      for (int k = 0; k < 3; ++k) fraction[i][k + 1] = digits[k];
      fraction_length[i] = (unsigned char)(kept == 0 ? 0 : kept + 1);
    }
  }
};

const small_texts SMALL;

}  // namespace

char* output_buffer::write_exact(char* p, double value) {
  // Most values were read from text of three decimals: thousandths n with
  // n / 1000 == value are that text, and below 10^15 no shorter decimal names the
  // same double, so n's digits, trailing zeros cut, are the shortest form.
  const double thousandths = value * 1000;
  if (std::fabs(thousandths) < 1e15) {
    const int64_t n = int64_t(thousandths + (thousandths < 0 ? -0.5 : 0.5));
    if (double(n) / 1000 == value) {
      uint64_t magnitude = uint64_t(n < 0 ? -n : n);
      if (n < 0) *p++ = '-';
      const uint64_t whole = magnitude / 1000;
      const unsigned fraction = unsigned(magnitude % 1000);
      if (whole < 1000) {
        std::memcpy(p, SMALL.whole[whole], 4);
        p += SMALL.whole_length[whole];
      } else {
        p = std::to_chars(p, p + NUMBER_ROOM, whole).ptr;
      }
      std::memcpy(p, SMALL.fraction[fraction], 4);
      return p + SMALL.fraction_length[fraction];
    }
  }
  return shortest_text(p, p + NUMBER_ROOM, value == 0 ? 0.0 : value);
}

void output_buffer::put_rounded(double value) {
  char* p = room_for_number();
  at_ = general_text(p, p + NUMBER_ROOM, value == 0 ? 0.0 : value, 9);
}

void output_buffer::put_count(unsigned long long value) {
  char* p = room_for_number();
  at_ = std::to_chars(p, p + NUMBER_ROOM, value).ptr;
}
