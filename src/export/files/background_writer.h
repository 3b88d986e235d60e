// Writes at offsets of the output on a thread of its own, so that the system's
// copying of the bytes overlaps the making of the next ones: a mesh of a large
// file is as many bytes as cat moves, and the two take turns otherwise.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "export/files/output_buffer.h"

class background_writer {
 public:
  static constexpr size_t PIECE = size_t(1) << 19;  // bytes of one buffer
  static constexpr size_t PIECES = 20;              // buffers in all, written or being filled

  explicit background_writer(output_buffer& out);
  ~background_writer();  // writes what is queued, then ends the thread
  background_writer(const background_writer&) = delete;
  background_writer& operator=(const background_writer&) = delete;

  // An empty buffer of PIECE bytes; waits while all are queued.
  std::unique_ptr<char[]> take();
  // Queues size bytes of piece for offset; the buffer comes back through take.
  void write(uint64_t offset, std::unique_ptr<char[]> piece, size_t size);
  // Returns when everything queued is written.
  void drain();

 private:
  struct job {
    uint64_t offset;
    std::unique_ptr<char[]> piece;
    size_t size;
  };
  void run();

  output_buffer& out_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<job> queue_;
  std::vector<std::unique_ptr<char[]>> free_;
  size_t made_ = 0;
  bool busy_ = false, ending_ = false;
  std::thread thread_;
};
