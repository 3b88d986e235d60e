/*
 * Collects 64-bit words in one buffer, writes them to a temporary file and reads them back through
 * that same buffer. restart must come first, as it opens the file and sizes the buffer. The first
 * failed write clears good_ and leaves its reason in why_ until the next restart.
 */
#include "export/mesh/solid_spill.h"

#include <cerrno>
#include <cstring>

#include "export/files/file_system.h"
#include "export/mesh/mesh_writer.h"

namespace {
constexpr size_t BUFFER_WORDS = 128 * 1024;  // 1 MiB: few calls, little memory
}

solid_spill::~solid_spill() {
  if (file_) std::fclose(file_);
}

void solid_spill::restart() {
  if (file_) std::fclose(file_);
  why_.clear();
  file_ = open_scratch_file(why_);
  good_ = file_ != nullptr;
  // Unbuffered, as the buffer here is the stream's: a write that returns has
  // reached the system, so written_ counts what the file holds.
  if (good_) std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.resize(BUFFER_WORDS);
  used_ = 0;
  written_ = 0;
}

bool solid_spill::flush() {
  if (good_ && used_ > 0) {
    errno = 0;
    good_ = std::fwrite(buffer_.data(), sizeof(uint64_t), used_, file_) == used_;
    if (!good_) {
      why_ = std::strerror(errno != 0 ? errno : EIO);
      // used_ and written_ stay as they are, so decisions takes these records from the buffer, not
      // from the file.
      return false;
    }
    written_ += used_;
  }
  used_ = 0;
  return good_;
}

bool solid_spill::complete(std::string& why) {
  flush();
  if (good_ && std::fflush(file_) != 0) {
    good_ = false;
    why_ = std::strerror(errno != 0 ? errno : EIO);
  }
  if (!good_) why = why_;
  return good_;
}

void solid_spill::rewind_for_reading() {
  if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) {
    throw mesh_error("the temporary file of the solids could not be read back");
  }
}

bool solid_spill::fill(size_t& start, size_t& end) {
  const size_t left = end - start;
  // A record cut by the buffer's end moves to the front: from start 131070 and end 131072, two
  // words move and up to 131070 more follow.
  std::memmove(buffer_.data(), buffer_.data() + start, left * sizeof(uint64_t));
  start = 0;
  end = left;
  const size_t read = std::fread(buffer_.data() + end, sizeof(uint64_t), buffer_.size() - end, file_);
  end += read;
  if (read == 0) {
    if (std::ferror(file_) || left > 0)
      throw mesh_error("the temporary file of the solids could not be read back");
    return false;
  }
  return true;
}
