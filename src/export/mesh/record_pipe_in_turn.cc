// The record pipe where no second thread can start (a web page's worker without
// shared memory): each full batch is handed on at once on the reading thread, in
// the same order and with the same look-ahead, so the mesh is the same.
#include "export/mesh/record_pipe.h"

record_pipe::record_pipe(record_sink& consumer, record_sink* ahead)
    : consumer_(consumer), ahead_(ahead), filling_(empty_batch()) {}

record_pipe::~record_pipe() = default;

// The consumer's failure is kept for finish; reading stops at once.
void record_pipe::hand_over() {
  if (failed_) throw stopped{};
  const uint64_t* words = filling_.words.get();
  const uint64_t* end = words + filling_.used;
  filling_.used = filling_.records = 0;
  try {
    hand_records(words, end);
  } catch (...) {
    failure_ = std::current_exception();
    failed_ = true;
    throw stopped{};
  }
}

void record_pipe::finish() {
  try {
    if (filling_.records != 0) hand_over();
  } catch (const stopped&) {
    // The consumer's own failure follows.
  }
  done_ = true;
  if (failure_) std::rethrow_exception(failure_);
}
