// The streaming reader of "sphere.vo": records handed one at a time to a sink,
// from the file read in pieces, so memory stays flat whatever the file's size.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "export/vo_records.h"

// Receives the records in file order, one at a time.
struct record_sink {
  virtual ~record_sink() = default;
  virtual void sphere(const sphere_record&) = 0;  // CTDS coordinates come as spheres
  virtual void cone(const cone_record&) = 0;
  virtual void polygon(const polygon_record&) = 0;
};

// What a whole file held, its totals checked against the records.
struct vo_summary {
  bool ctds;  // a CTDS coordinate list: every coordinate is a sphere
  long long spheres, cones, polygons;
};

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

// Reads the file at path in pieces and hands every record to sink. The dialect is
// told by the first byte: ';' for CTDS, a line end for the scene dialect. Reading
// is strict: every record complete and well formed, numbers finite, the header
// closed, the totals present (a file without them was cut short) and counting the
// records, nothing after them but one line end. Line ends may be CR LF or LF; a
// line may be at most 64 KiB long. Throws vo_error on a bad file and input_error
// on an unreadable one; the sink may have been given records before either.
// A record_refused from the sink becomes a vo_error at the record's line.
vo_summary read_vo(const char* path, record_sink& sink);

// The same reading of bytes held in memory (tests, fuzzing).
vo_summary read_vo_bytes(std::string_view bytes, record_sink& sink);

// A "sphere.vo" that a writer may read from its start as often as it needs: a
// writer that must know the whole file before its first byte reads it twice.
struct vo_source {
  const char* path = nullptr;  // the file, or with nullptr:
  std::string_view bytes;      // the bytes themselves
  vo_summary read(record_sink& sink) const { return path ? read_vo(path, sink) : read_vo_bytes(bytes, sink); }
};
