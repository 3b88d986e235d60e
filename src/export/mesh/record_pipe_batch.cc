// What both builds of the record pipe share: a batch's making, and its records
// handed on in order, with the look-ahead.
#include <cstring>

#include "export/mesh/record_pipe.h"

record_pipe::batch record_pipe::empty_batch() {
  batch b;
  b.words.reset(new uint64_t[BATCH_WORDS]);
  return b;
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

void record_pipe::hand_records(const uint64_t* words, const uint64_t* end) {
  // ahead sees each record LOOK_AHEAD records before the consumer does.
  const uint64_t* next_ahead = words;
  for (size_t i = 0; ahead_ && i < LOOK_AHEAD && next_ahead < end; ++i)
    next_ahead += hand(*ahead_, next_ahead);
  while (words < end) {
    if (ahead_ && next_ahead < end) next_ahead += hand(*ahead_, next_ahead);
    words += hand(consumer_, words);
  }
}
