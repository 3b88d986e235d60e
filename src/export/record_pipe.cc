// A bounded queue of batches between the two threads; a batch goes back to the
// reading side empty once used, so memory stays a few batches.
#include "export/record_pipe.h"

#include <algorithm>

// The thread starts while the constructor still runs. This works because thread_ is the last
// member declared, so the mutex, queues and flags exist before run() uses them, and run() leaves
// filling_ to the reading side.
record_pipe::record_pipe(record_sink& consumer, record_sink* ahead)
    : consumer_(consumer), ahead_(ahead), thread_([this] { run(); }) {
  filling_.reserve(BATCH);
}

record_pipe::~record_pipe() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    // With the queue dropped, run() finds nothing left and stops; a batch it has already taken out
    // is still worked through before the join returns.
    full_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

record_pipe::item& record_pipe::next() {
  // A full batch leaves only when another record comes or finish() is called. If hand_over()
  // throws, filling_ stays full, so a further record throws again.
  if (filling_.size() == BATCH) hand_over();
  filling_.emplace_back();
  return filling_.back();
}

void record_pipe::sphere(const sphere_record& s) {
  item& i = next();
  i.kind = item::SPHERE;
  i.sphere = s;
}

void record_pipe::cone(const cone_record& c) {
  item& i = next();
  i.kind = item::CONE;
  i.cone = c;
}

void record_pipe::polygon(const polygon_record& p) {
  item& i = next();
  i.kind = item::POLYGON;
  i.polygon = p;
}

void record_pipe::hand_over() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return full_.size() < BATCHES || failed_; });
  if (failed_) throw stopped{};
  full_.push_back(std::move(filling_));
  if (empty_.empty()) {
    filling_ = std::vector<item>();
  } else {
    filling_ = std::move(empty_.back());
    empty_.pop_back();
  }
  // A used batch comes back with its old items in it; clear() drops them but keeps their memory.
  filling_.clear();
  filling_.reserve(BATCH);
  changed_.notify_all();
}

void record_pipe::finish() {
  try {
    if (!filling_.empty()) hand_over();
  } catch (const stopped&) {
    // The consumer's own failure follows.
  }
  std::unique_lock<std::mutex> lock(mutex_);
  ending_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return done_; });
  if (failure_) std::rethrow_exception(failure_);
}

void record_pipe::hand(record_sink& sink, const item& i) {
  if (i.kind == item::SPHERE) sink.sphere(i.sphere);
  if (i.kind == item::CONE) sink.cone(i.cone);
  if (i.kind == item::POLYGON) sink.polygon(i.polygon);
}

void record_pipe::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !full_.empty() || ending_; });
    if (full_.empty()) break;
    std::vector<item> batch = std::move(full_.front());
    full_.pop_front();
    changed_.notify_all();
    lock.unlock();
    if (!failed_) {
      try {
        // Of 4096 records, ahead_ gets 0 to 15 first, then 16 just before the consumer gets 0, and
        // last 4095 before it gets 4079. This starts anew with each batch, so a batch's first
        // records have a shorter lead.
        for (size_t i = 0; i < std::min(LOOK_AHEAD, batch.size()) && ahead_; ++i) hand(*ahead_, batch[i]);
        for (size_t i = 0; i < batch.size(); ++i) {
          if (ahead_ && i + LOOK_AHEAD < batch.size()) hand(*ahead_, batch[i + LOOK_AHEAD]);
          hand(consumer_, batch[i]);
        }
      } catch (...) {
        failure_ = std::current_exception();
        lock.lock();
        // Later batches are taken and put back unused, so the loop still ends and finish() can
        // rethrow failure_.
        failed_ = true;
        changed_.notify_all();
        lock.unlock();
      }
    }
    lock.lock();
    empty_.push_back(std::move(batch));
  }
  done_ = true;
  changed_.notify_all();
}
