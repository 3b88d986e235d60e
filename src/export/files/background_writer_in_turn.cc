// The background writer where no second thread can start (a web page's worker
// without shared memory): each piece is written when it is queued, and comes back
// free at once.
#include "export/files/background_writer.h"

background_writer::background_writer(output_buffer& out) : out_(out) {}

background_writer::~background_writer() = default;

std::unique_ptr<char[]> background_writer::take() {
  if (free_.empty()) return std::unique_ptr<char[]>(new char[PIECE]);
  std::unique_ptr<char[]> piece = std::move(free_.back());
  free_.pop_back();
  return piece;
}

void background_writer::write(uint64_t offset, std::unique_ptr<char[]> piece, size_t size) {
  out_.put_at(offset, piece.get(), size);
  free_.push_back(std::move(piece));
}

void background_writer::drain() {}
