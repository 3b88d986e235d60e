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

  // Creates the temporary file: PLACE.XXXXXXXX.partial, new, in place's directory,
  // PLACE's name cut short where the whole would be too long for the directory.
  bool create(std::string& why);
  std::FILE* file() const { return file_; }
  // Flushes and closes the file; false with why when either fails.
  bool close(std::string& why);
  // Moves the closed file over place; false with why when it cannot.
  bool commit(std::string& why);
  // Forgets the file's cleanup once all its run's outputs are in place.
  void release();
  const std::string& place() const { return place_; }
  // A new name beside place, as the temporary file's is made.
  std::string name_beside() const;

 private:
  std::string place_, temporary_;
  int slot_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

// Moves first, then second, into place, both or neither: where second cannot
// move, first's earlier file is put back (or first's new one removed where there
// was none). Call with the signals deferred. False with the output that failed
// in failed and why; kept_as names first's earlier file where it could not be put
// back, and is empty otherwise.
bool commit_pair(pending_output& first, pending_output& second, std::string& failed, std::string& why,
                 std::string& kept_as);
