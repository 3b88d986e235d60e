// The streaming reader of "sphere.vo": records handed one at a time to a sink,
// from the file read in pieces, so memory stays flat whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "export/read/input_check.h"
#include "export/read/read_errors.h"
#include "export/read/vo_records.h"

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

// Reads the file at path in pieces and hands every record to sink. The dialect is
// told by the first byte: ';' for CTDS, a line end for the scene dialect. Reading
// is strict: every record complete and well formed, numbers finite, the header
// closed, the totals present (a file without them was cut short) and counting the
// records, nothing after them but one line end. Line ends may be CR LF or LF; a
// line may be at most 64 KiB long. Throws vo_error on a bad file and input_error
// on an unreadable one; the sink may have been given records before either.
// A record_refused from the sink becomes a vo_error at the record's line.
vo_summary read_vo(const char* path, record_sink& sink);

// The same reading of an open stream from where it stands, or of bytes held in
// memory (tests, fuzzing); check, if given, takes every byte read.
vo_summary read_vo_stream(std::FILE* file, record_sink& sink, std::string* head = nullptr,
                          input_check* check = nullptr);
vo_summary read_vo_bytes(std::string_view bytes, record_sink& sink);

// The one input of an export, opened once. A writer reads it once; only where
// rereadable() may it read it again from its start, as a fallback: a pipe's
// bytes are gone once read. A file read again must give the bytes of its first
// reading, or the reading throws input_changed.
class vo_source {
 public:
  static constexpr size_t HEAD_BYTES = 16384;  // of the input kept as its head

  explicit vo_source(std::string_view bytes) : bytes_(bytes) {}
  // The stream from where it stands now, named name; regular tells that it can
  // seek.
  vo_source(std::FILE* file, bool regular, std::string name = "");

  bool rereadable() const { return file_ == nullptr || seekable_; }
  // The records the file's totals lines count, read from its last lines in the
  // dialect its first byte tells, before the rest, where it can seek
  // (totals_ahead.cc); each count at most what the file's size can hold, the
  // cones and the polygons each the one line's count. For sizing, not for
  // trust, since the reading checks them. False for a pipe, or a file whose
  // last lines are not its dialect's totals.
  bool totals_ahead(vo_summary& totals) const;
  // Before the first read: a second read may follow, which must then give the
  // same bytes; the first read keeps their checksum (a file only).
  void may_read_again() const { check_first_ = true; }
  // Throws input_error for a second read of what cannot be read again, and
  // input_changed for one of other bytes than the first read's, after
  // may_read_again().
  vo_summary read(record_sink& sink) const;
  // The first bytes of the input (its header), once it has been read.
  const std::string& head() const { return head_; }
  const std::string& name() const { return name_; }

 private:
  std::FILE* file_ = nullptr;
  std::string_view bytes_;
  bool seekable_ = false;
  std::fpos_t start_{};
  mutable bool read_before_ = false, check_first_ = false;
  mutable input_check first_;  // what the first reading saw, after may_read_again()
  mutable std::string head_;
  std::string name_;
};
