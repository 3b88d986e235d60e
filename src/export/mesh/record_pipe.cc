// A bounded queue of batches between the two threads; a batch goes back to the
// reading side empty once used, so memory stays a few batches.
#include "export/mesh/record_pipe.h"

#include <algorithm>

record_pipe::record_pipe(record_sink& consumer, record_sink* ahead)
    : consumer_(consumer), ahead_(ahead), filling_(empty_batch()), thread_([this] { run(); }) {
  // Room for every batch there can be, so that the meshing thread's return of a
  // used one never allocates: out of memory there would end the process.
  empty_.reserve(BATCHES + 2);
}

record_pipe::~record_pipe() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    // Clearing the queue is what drops the waiting batches, since run stops only once it is empty;
    // a batch already in hand is still worked through before the join returns.
    full_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void record_pipe::hand_over() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return full_.size() < BATCHES || failed_; });
  if (failed_) throw stopped{};
  full_.push_back(std::move(filling_));
  if (empty_.empty()) {
    // The new batch is allocated with the lock released, so the using thread can go on meanwhile;
    // only the reading side touches filling_.
    lock.unlock();
    filling_ = empty_batch();
    lock.lock();
  } else {
    filling_ = std::move(empty_.back());
    empty_.pop_back();
  }
  filling_.used = filling_.records = 0;
  changed_.notify_all();
}

void record_pipe::finish() {
  try {
    if (filling_.records != 0) hand_over();
  } catch (const stopped&) {
    // The consumer's own failure follows.
  }
  std::unique_lock<std::mutex> lock(mutex_);
  ending_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return done_; });
  if (failure_) std::rethrow_exception(failure_);
}

void record_pipe::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !full_.empty() || ending_; });
    if (full_.empty()) break;
    batch b = std::move(full_.front());
    full_.pop_front();
    changed_.notify_all();
    lock.unlock();
    if (!failed_) {
      try {
        hand_records(b.words.get(), b.words.get() + b.used);
      } catch (...) {
        failure_ = std::current_exception();
        lock.lock();
        failed_ = true;
        changed_.notify_all();
        lock.unlock();
      }
    }
    lock.lock();
    empty_.push_back(std::move(b));
  }
  done_ = true;
  changed_.notify_all();
}
