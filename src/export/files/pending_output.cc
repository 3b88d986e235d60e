#include "export/files/pending_output.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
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

constexpr size_t ADDED = sizeof ".XXXXXXXX.partial" - 1;

// The part of name that fits most bytes, cut where a UTF-8 character begins.
std::string cut_to(const std::string& name, size_t most) {
  if (name.size() <= most) return name;
  size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

std::string pending_output::name_beside() const {
  const std::filesystem::path path(place_);
  const std::string file = path.filename().string();
  const std::string directory = place_.substr(0, place_.size() - file.size());
  const size_t most = longest_name(directory.empty() ? "." : directory);
  return directory + cut_to(file, most > ADDED ? most - ADDED : 1) + "." + random_suffix() + ".partial";
}

pending_output::~pending_output() {
  if (file_ != nullptr) std::fclose(file_);
  // Removed before the slot is released: a signal between the two still finds the path held.
  if (!temporary_.empty() && !committed_) remove_file(temporary_);
  if (!temporary_.empty()) release_from_cleanup(slot_);
}

bool pending_output::create(std::string& why) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = name_beside();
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

bool commit_pair(pending_output& first, pending_output& second, std::string& failed, std::string& why,
                 std::string& kept_as) {
  failed = first.place();
  kept_as.clear();
  std::string aside, undo_why;
  bool had_one = false, taken = true;
  for (int attempt = 0; attempt < 100 && taken; ++attempt) {
    aside = first.name_beside();
    if (!set_aside(first.place(), aside, had_one, taken, why) && !taken) return false;
  }
  if (taken) return false;
  if (!first.commit(why)) {
    // Moved aside where it could not be linked: back again. A second name of the
    // file still in place stays after the move, and goes.
    if (had_one && replace_file(aside, first.place(), undo_why)) remove_file(aside);
    return false;
  }
  if (second.commit(why)) {
    if (had_one) remove_file(aside);
    return true;
  }
  failed = second.place();
  if (!had_one) {
    remove_file(first.place());
  } else if (!replace_file(aside, first.place(), undo_why)) {
    kept_as = aside;
  }
  return false;
}
