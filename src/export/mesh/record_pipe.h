// Records handed from the thread that reads them to a thread that uses them, in
// batches and in order: reading the text and making the mesh then take place
// side by side instead of by turns.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/read/vo_reader.h"

class record_pipe final : public record_sink {
 public:
  // Thrown at the reading side when the using side has failed: reading stops.
  struct stopped {};

  // Starts the thread that hands every record, in order, to consumer, and each
  // also LOOK_AHEAD records earlier to ahead, if given.
  record_pipe(record_sink& consumer, record_sink* ahead);
  // Ends the thread; records not yet handed on are dropped.
  ~record_pipe() override;
  record_pipe(const record_pipe&) = delete;
  record_pipe& operator=(const record_pipe&) = delete;

  void sphere(const sphere_record& s) override { put(SPHERE, &s, sizeof s); }
  void cone(const cone_record& c) override { put(CONE, &c, sizeof c); }
  void polygon(const polygon_record& p) override { put(POLYGON, &p, sizeof p); }

  // Hands on the last records and waits until the consumer has them all; throws
  // what the consumer threw.
  void finish();

 private:
  // A batch is records as bytes, each after a word that says its kind.
  enum kind : uint64_t { SPHERE, CONE, POLYGON };
  struct batch {
    std::unique_ptr<uint64_t[]> words;
    size_t used = 0;  // words
    size_t records = 0;
  };
  static constexpr size_t BATCH_WORDS = 32 * 1024, BATCHES = 8, LOOK_AHEAD = 16;
  static constexpr size_t MOST_WORDS = 1 + sizeof(polygon_record) / sizeof(uint64_t);

  void put(kind k, const void* record, size_t size) {
    if (filling_.used + MOST_WORDS > BATCH_WORDS) hand_over();
    uint64_t* at = filling_.words.get() + filling_.used;
    at[0] = k;
    std::memcpy(at + 1, record, size);
    filling_.used += 1 + size / sizeof(uint64_t);
    ++filling_.records;
  }
  void hand_over();
  batch empty_batch();
  void run();
  // Hands the record at words to sink; returns the words it takes.
  static size_t hand(record_sink& sink, const uint64_t* words);
  // Hands the batch's records from words to end to the consumer, and each to
  // ahead LOOK_AHEAD records sooner (record_pipe_batch.cc, for both builds).
  void hand_records(const uint64_t* words, const uint64_t* end);

  record_sink& consumer_;
  record_sink* ahead_;
  batch filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<batch> full_;
  std::vector<batch> empty_;
  bool ending_ = false, done_ = false, failed_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};
