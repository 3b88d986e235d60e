// One writing thread and a fixed set of buffers that go round between it and
// the regions that fill them.
#include "export/files/background_writer.h"

// Buffers go in a circle: take hands one out, write queues it with its offset, and the thread puts
// it in the output and returns it to the free list. One mutex guards the queue, the list and the
// flags. One condition variable announces every change, so each waiter tests its own condition.
// The thread can start here because thread_ is declared after the members it uses.
background_writer::background_writer(output_buffer& out) : out_(out), thread_([this] { run(); }) {}

background_writer::~background_writer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::unique_ptr<char[]> background_writer::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Buffers are made only on demand, up to 20 of 512 KiB, or 10 MiB.
  if (free_.empty() && made_ < PIECES) {
    ++made_;
    return std::unique_ptr<char[]>(new char[PIECE]);
  }
  changed_.wait(lock, [this] { return !free_.empty(); });
  std::unique_ptr<char[]> piece = std::move(free_.back());
  free_.pop_back();
  return piece;
}

void background_writer::write(uint64_t offset, std::unique_ptr<char[]> piece, size_t size) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({offset, std::move(piece), size});
  }
  changed_.notify_all();
}

void background_writer::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A job being written has already left the queue, so busy_ must be tested too.
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void background_writer::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
    // Testing the queue rather than ending_ lets the jobs still queued be written before the
    // thread ends.
    if (queue_.empty()) return;
    job next = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Unlocked during the write, so that others can fill and queue buffers meanwhile.
    lock.unlock();
    out_.put_at(next.offset, next.piece.get(), next.size);
    lock.lock();
    busy_ = false;
    free_.push_back(std::move(next.piece));
    changed_.notify_all();
  }
}
