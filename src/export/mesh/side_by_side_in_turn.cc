// One job after the other, on the calling thread.
#include "export/mesh/side_by_side.h"

void run_side_by_side(size_t count, const std::function<void(size_t)>& job) {
  for (size_t i = 0; i < count; ++i) job(i);
}
