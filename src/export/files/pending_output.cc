/*
 * Writes an output through a temporary file that takes its final name only at the end. Callers go
 * create, write to file(), close, then commit, with release once the run's outputs are all in
 * place. The cleanup slot covers an interrupting signal, and the destructor covers an early
 * return.
 */
#include "export/files/pending_output.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "export/files/file_system.h"

namespace {

// Eight hex digits, from the system's random source once and a count after it,
// so that names differ between runs and within one.
std::string random_suffix() {
  static uint32_t next = [] {
    try {
      return uint32_t(std::random_device()());
    } catch (...) {
      return uint32_t(reinterpret_cast<uintptr_t>(&next)) ^ uint32_t(std::time(nullptr));
    }
  }();
  // Wraps at 2^32; with an odd increment and a multiplier one above a multiple of 4, no suffix
  // repeats within 2^32 calls.
  next = next * 747796405u + 2891336453u;
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", unsigned(next));
  return digits;
}

}  // namespace

pending_output::~pending_output() {
  if (file_ != nullptr) std::fclose(file_);
  // Removed before the slot is released: a signal between the two still finds the path held.
  if (!temporary_.empty() && !committed_) remove_file(temporary_);
  if (!temporary_.empty()) release_from_cleanup(slot_);
}

bool pending_output::create(std::string& why) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = place_ + "." + random_suffix() + ".partial";
    bool taken = false;
    // Held for cleanup from the moment it exists.
    defer_signals();
    file_ = create_new_file(name, taken, why);
    if (file_ != nullptr) {
      temporary_ = name;
      hold_for_cleanup(slot_, temporary_);
    }
    allow_signals();
    if (file_ != nullptr) return true;
    if (!taken) return false;
  }
  return false;
}

bool pending_output::close(std::string& why) {
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const int flush_error = errno;
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  // Null even after a failed close, so the destructor cannot close it twice.
  file_ = nullptr;
  if (!flushed || !closed) why = std::strerror(!flushed ? flush_error : errno != 0 ? errno : EIO);
  return flushed && closed;
}

bool pending_output::commit(std::string& why) {
  committed_ = replace_file(temporary_, place_, why);
  return committed_;
}

void pending_output::release() {
  if (!temporary_.empty()) release_from_cleanup(slot_);
}
