// An output written under a name of its own beside its place, and moved there
// only when whole: an export that fails, is interrupted or races another to the
// same name never leaves a part of a file, and never writes through a name that
// something else already holds.
#pragma once

#include <cstdio>
#include <string>

class pending_output {
 public:
  // place: the output's name; slot: the signal cleanup slot it holds while open.
  pending_output(std::string place, int slot) : place_(std::move(place)), slot_(slot) {}
  // Removes the temporary file unless it was moved into place.
  ~pending_output();
  pending_output(const pending_output&) = delete;
  pending_output& operator=(const pending_output&) = delete;

  // Creates the temporary file: PLACE.XXXXXXXX.partial, new, in place's directory.
  bool create(std::string& why);
  std::FILE* file() const { return file_; }
  // Flushes and closes the file; false with why when either fails.
  bool close(std::string& why);
  // Moves the closed file over place; false with why when it cannot.
  bool commit(std::string& why);
  // Forgets the file's cleanup once all its run's outputs are in place.
  void release();
  const std::string& place() const { return place_; }

 private:
  std::string place_, temporary_;
  int slot_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};
