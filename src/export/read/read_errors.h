// How reading a "sphere.vo" fails: the file's fault with its line, the system's
// with its reason, an input rewritten between two readings, or a record a
// writer will not take.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

// A file that is not a whole "sphere.vo": the line where reading stopped, from 1.
class vo_error : public std::runtime_error {
 public:
  vo_error(size_t line, const std::string& what) : std::runtime_error(what), line_(line) {}
  size_t line() const { return line_; }

 private:
  size_t line_;
};

// Thrown by a sink that will not take a record the file holds (a number too
// large for what it writes); the reader reports it as a vo_error at the line
// where that record begins.
class record_refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input that cannot be read at all, or fails while it is read; what() is the
// system's reason ("No such file or directory", "Is a directory").
class input_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input read again that no longer holds the bytes of its first reading: it
// was rewritten while the export read it.
class input_changed : public input_error {
 public:
  input_changed() : input_error("changed while it was read") {}
};
