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
    full_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

record_pipe::batch record_pipe::empty_batch() {
  batch b;
  b.words.reset(new uint64_t[BATCH_WORDS]);
  return b;
}

void record_pipe::hand_over() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return full_.size() < BATCHES || failed_; });
  if (failed_) throw stopped{};
  full_.push_back(std::move(filling_));
  if (empty_.empty()) {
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

size_t record_pipe::hand(record_sink& sink, const uint64_t* words) {
  switch (words[0]) {
    case SPHERE: {
      sphere_record s;
      std::memcpy(&s, words + 1, sizeof s);
      sink.sphere(s);
      return 1 + sizeof s / sizeof(uint64_t);
    }
    case CONE: {
      cone_record c;
      std::memcpy(&c, words + 1, sizeof c);
      sink.cone(c);
      return 1 + sizeof c / sizeof(uint64_t);
    }
    default: {
      polygon_record p;
      std::memcpy(&p, words + 1, sizeof p);
      sink.polygon(p);
      return 1 + sizeof p / sizeof(uint64_t);
    }
  }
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
        // ahead sees each record LOOK_AHEAD records before the consumer does.
        const uint64_t* words = b.words.get();
        const uint64_t* end = words + b.used;
        const uint64_t* next_ahead = words;
        for (size_t i = 0; ahead_ && i < LOOK_AHEAD && next_ahead < end; ++i)
          next_ahead += hand(*ahead_, next_ahead);
        while (words < end) {
          if (ahead_ && next_ahead < end) next_ahead += hand(*ahead_, next_ahead);
          words += hand(consumer_, words);
        }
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
