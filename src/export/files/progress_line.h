// The one updating line at a terminal that tells how far a long export has come:
// its stage, the share done, the bytes written, the rate, the time left and,
// once counted, the size the output will have.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

enum class export_stage : int { READING, COUNTING, WRITING };

// What the export tells the line, whether or not one is shown: a relaxed store,
// made a few times an export, never per record.
void progress_stage(export_stage stage);
// The bytes the output will have, once its format has counted them; the
// largest said holds, and none said before counting begins.
void progress_expect(uint64_t bytes);

// The work of writing the solids a counting pass kept in a temporary file (their
// vertices and triangles), and how much of it is done: the share of a writing
// stage that reads no input and knows no size ahead (an OBJ's text). Added to
// every thousand solids or so, from any thread.
void progress_replay_total(uint64_t work);
void progress_replayed(uint64_t work);

// What the line says at one moment.
struct progress_state {
  export_stage stage;
  double share;  // of the stage done, 0 to 1, or below 0 where unknown
  static constexpr uint64_t UNKNOWN = UINT64_MAX;
  uint64_t read;      // bytes of the input read so far, or UNKNOWN from a pipe
  uint64_t written;   // bytes of the output so far
  uint64_t expected;  // what the output will have, or 0 before it is known
  double rate;        // bytes a second: read while counting, written otherwise
  double left;        // seconds the stage has left, or below 0 where unknown
};

// The line's text, at most width characters: "writing 42%, 1.2 GB of 2.9 GB,
// 310 MB/s, 0:05 left".
std::string progress_text(const progress_state& state, size_t width);

// Bytes for a person: "812 B", "12.3 kB", "1.21 GB".
std::string byte_text(double bytes);

// Shows the line on standard error from a thread of its own while it lives,
// where standard error is a terminal; nothing otherwise. It reads how far the
// export has come from the files' positions and sizes, so that the export's own
// work is not slowed. Erased when it ends, and by erase_progress_line.
class progress_line {
 public:
  progress_line(std::FILE* input, std::FILE* output);
  ~progress_line();
  progress_line(const progress_line&) = delete;
  progress_line& operator=(const progress_line&) = delete;

  struct shown;

 private:
  std::unique_ptr<shown> shown_;
};

// Erases the line if one is shown; safe in a signal handler, on any thread.
void erase_progress_line();
