// Records handed from the thread that reads them to a thread that uses them, in
// batches and in order: reading the text and making the mesh then take place
// side by side instead of by turns.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "export/vo_reader.h"

class record_pipe : public record_sink {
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

  void sphere(const sphere_record& s) override;
  void cone(const cone_record& c) override;
  void polygon(const polygon_record& p) override;

  // Hands on the last records and waits until the consumer has them all; throws
  // what the consumer threw.
  void finish();

 private:
  struct item {
    enum { SPHERE, CONE, POLYGON } kind;
    union {
      sphere_record sphere;
      cone_record cone;
      polygon_record polygon;
    };
  };
  static constexpr size_t BATCH = 4096, BATCHES = 4, LOOK_AHEAD = 16;

  item& next();
  void hand_over();
  void run();

  static void hand(record_sink& sink, const item& i);

  record_sink& consumer_;
  record_sink* ahead_;
  std::vector<item> filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<item>> full_;
  std::vector<std::vector<item>> empty_;
  bool ending_ = false, done_ = false, failed_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};
