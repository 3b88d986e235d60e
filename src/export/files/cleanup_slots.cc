// The paths a signal's cleanup removes, in storage a handler may read at any
// moment on any thread: it reads a slot's path only while the slot's flag is
// set, and a path is written only while its flag is clear.
#include "export/files/cleanup_slots.h"

#include <atomic>
#include <cstring>

#include "export/files/file_system.h"

namespace {
char held_path[CLEANUP_SLOTS][4096];
std::atomic<bool> held[CLEANUP_SLOTS];
std::atomic<bool> done{false};
}  // namespace

void hold_for_cleanup(int slot, const std::string& path) {
  install_cleanup_handler();
  done.store(false);
  held[slot].store(false);
  if (path.size() >= sizeof held_path[slot]) return;  // longer than any path the system takes
  std::memcpy(held_path[slot], path.c_str(), path.size() + 1);
  held[slot].store(true);
}

void release_from_cleanup(int slot) { held[slot].store(false); }

void remove_held_paths(void (*remove)(const char* path)) {
  for (int slot = 0; slot < CLEANUP_SLOTS; ++slot) {
    if (held[slot].load()) remove(held_path[slot]);
  }
}

void outputs_in_place() { done.store(true); }

bool run_is_done() { return done.load(); }
