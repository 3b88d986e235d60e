// One thread per job.
#include <thread>
#include <vector>

#include "export/mesh/side_by_side.h"

void run_side_by_side(size_t count, const std::function<void(size_t)>& job) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  // Each thread gets its own copy of job and i; what job captured by reference stays shared.
  for (size_t i = 0; i < count; ++i) threads.emplace_back(job, i);
  for (std::thread& thread : threads) thread.join();
}
