// The record pipe where no second thread can start (a web page's worker without
// shared memory): each full batch is handed on at once on the reading thread, in
// the same order and with the same look-ahead, so the mesh is the same.
#include "export/mesh/record_pipe.h"

record_pipe::record_pipe(record_sink& consumer, record_sink* ahead)
    : consumer_(consumer), ahead_(ahead), filling_(empty_batch()) {}

record_pipe::~record_pipe() = default;

record_pipe::batch record_pipe::empty_batch() {
  batch b;
  b.words.reset(new uint64_t[BATCH_WORDS]);
  return b;
}

// The consumer's failure is kept for finish; reading stops at once.
void record_pipe::hand_over() {
  if (failed_) throw stopped{};
  const uint64_t* words = filling_.words.get();
  const uint64_t* end = words + filling_.used;
  filling_.used = filling_.records = 0;
  try {
    // ahead sees each record LOOK_AHEAD records before the consumer does.
    const uint64_t* next_ahead = words;
    for (size_t i = 0; ahead_ && i < LOOK_AHEAD && next_ahead < end; ++i)
      next_ahead += hand(*ahead_, next_ahead);
    while (words < end) {
      if (ahead_ && next_ahead < end) next_ahead += hand(*ahead_, next_ahead);
      words += hand(consumer_, words);
    }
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
