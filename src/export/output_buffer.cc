// Numbers through std::to_chars, and the file's three-decimal values as integers.
#include "export/output_buffer.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "export/write_at.h"

output_buffer::output_buffer(std::FILE* file, std::string* text)
    : file_(file), text_(text), buffer_(new char[CAPACITY]), at_(buffer_.get()), limit_(at_ + CAPACITY) {
  // With stdio's own buffering off, a flush that succeeds leaves nothing waiting in the FILE, so
  // put_at can then write at an offset.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

output_buffer::~output_buffer() { flush(); }

// Failure sticks: after a short write later bytes are dropped, but the buffer is still emptied, so
// put_long's loop goes on finding room.
bool output_buffer::flush() {
  const size_t size = size_t(at_ - buffer_.get());
  if (size != 0 && !failed_) {
    if (file_ != nullptr) {
      failed_ = std::fwrite(buffer_.get(), 1, size, file_) != size;
    } else {
      text_->append(buffer_.get(), size);
    }
  }
  at_ = buffer_.get();
  return !failed_;
}

bool output_buffer::put_at(uint64_t offset, const char* bytes, size_t size) {
  // Pending bytes go out first, since the offset may lie among them.
  if (!flush()) return false;
  if (file_ != nullptr) {
    failed_ = !write_at(file_, offset, bytes, size);
  } else {
    // Zeros fill any gap, as replace needs its offset within the text.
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

void output_buffer::put_exact(double value) {
  char* p = room_for_number();
  // Most values were read from text of three decimals: thousandths n with
  // n / 1000 == value are that text, and below 10^15 no shorter decimal names the
  // same double, so n's digits are the shortest form.
  const double thousandths = value * 1000;
  // Also keeps llround within int64_t; NaN and infinities fail the test and go to to_chars below.
  if (std::fabs(thousandths) < 1e15) {
    const int64_t n = std::llround(thousandths);
    // 0.1 + 0.2 rounds to n = 300, but 300 / 1000 is a different double, so it falls through.
    if (double(n) / 1000 == value) {
      if (n == 0) {
        *p++ = '0';
        at_ = p;
        return;
      }
      uint64_t magnitude = uint64_t(n < 0 ? -n : n);
      if (n < 0) *p++ = '-';
      int decimals = 3;
      // 12.5 gives 12500, cut to 125 with one decimal left; 3000 stops at 3 with none.
      while (decimals > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --decimals;
      }
      char digits[24];
      char* const digits_end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
      const long count = digits_end - digits;
      // 0.05 has n = 50, cut to 5 with two decimals: one digit, so one zero goes before it.
      if (count <= decimals) {  // below 1: "0.05"
        *p++ = '0';
        *p++ = '.';
        for (long i = count; i < decimals; ++i) *p++ = '0';
        for (char* d = digits; d != digits_end; ++d) *p++ = *d;
      } else {
        const long whole = count - decimals;
        for (long i = 0; i < whole; ++i) *p++ = digits[i];
        if (decimals > 0) {
          *p++ = '.';
          for (long i = whole; i < count; ++i) *p++ = digits[i];
        }
      }
      at_ = p;
      return;
    }
  }
  // The shortest text that reads back as the same double; minus zero loses its sign.
  at_ = std::to_chars(p, p + NUMBER_ROOM, value == 0 ? 0.0 : value).ptr;
}

void output_buffer::put_rounded(double value) {
  char* p = room_for_number();
  // Nine significant digits are enough to tell any two floats apart.
  at_ = std::to_chars(p, p + NUMBER_ROOM, value == 0 ? 0.0 : value, std::chars_format::general, 9).ptr;
}

void output_buffer::put_count(unsigned long long value) {
  char* p = room_for_number();
  at_ = std::to_chars(p, p + NUMBER_ROOM, value).ptr;
}
