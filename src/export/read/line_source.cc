// Lines through a fixed buffer: the unread tail moves to the front, the rest refills.
#include "export/read/line_source.h"

#include <cerrno>
#include <cstring>

#include "export/read/read_errors.h"

// next() hands out views into the one buffer, and fill() moves its bytes, so a line holds only
// until the following call. The first fill() runs here, letting empty(), first() and buffered()
// see the input before any line is taken.
line_source::line_source(std::FILE* file, std::string_view bytes, input_check* check)
    : file_(file),
      check_(check),
      bytes_(bytes),
      buffer_(new char[CAPACITY + SLACK]()),
      begin_(buffer_.get()),
      end_(buffer_.get()) {
  fill();
}

void line_source::fill() {
  const size_t kept = size_t(end_ - begin_);
  // fill() runs only when the unread part has no line end, so a full buffer can never complete its
  // line; number_ still counts the line before.
  if (kept == CAPACITY) throw vo_error(number_ + 1, "a line longer than 64 KiB");
  std::memmove(buffer_.get(), begin_, kept);
  begin_ = buffer_.get();
  end_ = begin_ + kept;
  const size_t room = CAPACITY - kept;
  size_t got = 0;
  if (file_ != nullptr) {
    errno = 0;
    got = std::fread(buffer_.get() + kept, 1, room, file_);
    if (got < room && std::ferror(file_)) throw input_error(std::strerror(errno != 0 ? errno : EIO));
    if (check_ != nullptr && !check_->add(buffer_.get() + kept, got)) throw input_changed();
  } else {
    got = std::min(room, bytes_.size());
    std::memcpy(buffer_.get() + kept, bytes_.data(), got);
    bytes_.remove_prefix(got);
  }
  end_ += got;
  // Input that exactly fills the room leaves this false; the next fill() then gets 0 bytes and
  // sets it.
  at_end_ = got < room;
}

bool line_source::next(std::string_view& line) {
  for (;;) {
    const char* line_end = static_cast<const char*>(std::memchr(begin_, '\n', size_t(end_ - begin_)));
    if (line_end != nullptr || (at_end_ && begin_ != end_)) {
      if (line_end == nullptr) line_end = end_;
      line = std::string_view(begin_, size_t(line_end - begin_));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // An unterminated last line stops at end_, with no line end to step over.
      begin_ = line_end == end_ ? end_ : line_end + 1;
      ++number_;
      return true;
    }
    if (at_end_) return false;
    fill();
  }
}
