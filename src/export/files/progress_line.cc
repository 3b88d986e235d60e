// The progress line: a thread that looks at the input's position and the
// output's size a few times a second and redraws one line of standard error.
// The export never waits for it and tells it only its stage and its size.
#include "export/files/progress_line.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "export/files/progress_system.h"

namespace {

std::atomic<int> current_stage{int(export_stage::READING)};
std::atomic<uint64_t> expected_bytes{0};
std::atomic<uint64_t> replay_total{0}, replayed{0};
// The columns the line covers now, 0 when none is shown, and the terminal's.
std::atomic<size_t> shown_width{0};
std::atomic<size_t> columns{80};
// Who has the line: no one, a draw under way, or the erase that ended it for
// good. A signal's erase waits out a draw on another thread, so that no line is
// drawn over the blanks it leaves.
enum line_turn : int { FREE, DRAWING, ENDED };
std::atomic<int> turn{FREE};

// A line of blanks to erase with, made before any line is shown.
constexpr size_t MOST_COLUMNS = 256;
char erasing[MOST_COLUMNS + 2];

const char* const STAGE_NAMES[] = {"reading", "counting", "writing"};

std::string clock_text(double seconds) {
  const long long whole = std::llround(seconds);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

using progress_clock = std::chrono::steady_clock;

}  // namespace

void progress_stage(export_stage stage) { current_stage.store(int(stage), std::memory_order_relaxed); }

void progress_expect(uint64_t bytes) {
  // A format that did not count knows only what it has seen so far.
  if (current_stage.load(std::memory_order_relaxed) == int(export_stage::READING)) return;
  uint64_t before = expected_bytes.load(std::memory_order_relaxed);
  while (bytes > before && !expected_bytes.compare_exchange_weak(before, bytes, std::memory_order_relaxed)) {
  }
}

void progress_replay_total(uint64_t work) { replay_total.fetch_add(work, std::memory_order_relaxed); }
void progress_replayed(uint64_t work) { replayed.fetch_add(work, std::memory_order_relaxed); }

std::string byte_text(double bytes) {
  const char* const UNITS[] = {"B", "kB", "MB", "GB", "TB", "PB"};
  size_t unit = 0;
  while (bytes >= 999.5 && unit + 1 < sizeof UNITS / sizeof UNITS[0]) {
    bytes /= 1000;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  } else {
    std::snprintf(text, sizeof text,
                  bytes < 9.995   ? "%.2f %s"
                  : bytes < 99.95 ? "%.1f %s"
                                  : "%.0f %s",
                  bytes, UNITS[unit]);
  }
  return text;
}

std::string progress_text(const progress_state& state, size_t width) {
  std::string text = STAGE_NAMES[int(state.stage)];
  if (state.share >= 0) text += " " + std::to_string(int(std::min(state.share, 1.0) * 100)) + "%";
  std::vector<std::string> parts;
  if (state.stage != export_stage::COUNTING) {
    parts.push_back(byte_text(double(state.written)) +
                    (state.expected != 0 ? " of " + byte_text(double(state.expected)) : "") + " written");
  } else if (state.read != progress_state::UNKNOWN) {
    parts.push_back(byte_text(double(state.read)) + " read");
  }
  if (state.rate > 0) parts.push_back(byte_text(state.rate) + "/s");
  if (state.left >= 0) parts.push_back(clock_text(state.left) + " left");
  // Whole parts, as many as the terminal has room for.
  for (const std::string& part : parts) {
    if (text.size() + 2 + part.size() > width) break;
    text += ", " + part;
  }
  if (text.size() > width) text.resize(width);
  return text;
}

struct progress_line::shown {
  std::FILE* input;
  std::FILE* output;
  uint64_t input_start = 0, input_size = 0;  // input_size 0: not known
  std::mutex mutex;
  std::condition_variable wake;
  bool ending = false;
  progress_clock::time_point started = progress_clock::now();
  std::thread thread;

  // The input's bytes read since the export began, or false for a pipe.
  bool read_so_far(uint64_t& read) const {
    uint64_t at;
    if (input_size == 0 || !system_position(input, at)) return false;
    read = at > input_start ? std::min(at, input_size) - input_start : 0;
    return true;
  }

  void draw(const std::string& text) {
    int free = FREE;
    if (!turn.compare_exchange_strong(free, DRAWING)) return;
    const size_t before = shown_width.load();
    std::string line = "\r" + text;
    if (text.size() < before) line.append(before - text.size(), ' ');
    write_standard_error(line.data(), line.size());
    shown_width.store(std::max(before, text.size()));
    turn.store(FREE);
  }

  void run() {
    hold_signals_on_this_thread();
    std::unique_lock<std::mutex> lock(mutex);
    // A short export shows nothing.
    if (wake.wait_for(lock, std::chrono::milliseconds(500), [&] { return ending; })) return;
    // The first stage's measures count from the start of the export.
    export_stage stage = export_stage(current_stage.load(std::memory_order_relaxed));
    progress_clock::time_point since = started;
    uint64_t read_since = 0, written_since = 0;
    while (!ending) {
      progress_state state{export_stage(current_stage.load(std::memory_order_relaxed)),
                           -1,
                           0,
                           0,
                           expected_bytes.load(std::memory_order_relaxed),
                           0,
                           -1};
      uint64_t read = 0;
      const bool known_read = read_so_far(read);
      state.read = known_read ? read : progress_state::UNKNOWN;
      system_size(output, state.written);
      const progress_clock::time_point now = progress_clock::now();
      if (state.stage != stage) {
        stage = state.stage;
        since = now;
        read_since = read;
        written_since = state.written;
      }
      const uint64_t total = input_size - input_start;
      // Writing after a count: the input read again, or the counted solids
      // written from where they were kept, the share then that of the output.
      const bool reading_input = known_read && (stage != export_stage::WRITING || read < total);
      if (reading_input && total != 0) {
        state.share = double(read) / double(total);
      } else if (state.expected != 0) {
        state.share = std::min(1.0, double(state.written) / double(state.expected));
      } else if (const uint64_t kept = replay_total.load(std::memory_order_relaxed);
                 stage == export_stage::WRITING && kept != 0) {
        state.share = std::min(1.0, double(replayed.load(std::memory_order_relaxed)) / double(kept));
      }
      const double seconds = std::chrono::duration<double>(now - since).count();
      if (seconds >= 0.5) {
        state.rate = stage == export_stage::COUNTING
                         ? double(read - std::min(read, read_since)) / seconds
                         : double(state.written - std::min(state.written, written_since)) / seconds;
        if (state.share > 0.01) state.left = seconds * (1 - state.share) / state.share;
      }
      columns.store(std::min(terminal_width(), MOST_COLUMNS));
      draw(progress_text(state, columns.load() - 1));
      wake.wait_for(lock, std::chrono::milliseconds(250), [&] { return ending; });
    }
  }
};

progress_line::progress_line(std::FILE* input, std::FILE* output) {
  progress_stage(export_stage::READING);
  expected_bytes.store(0);
  replay_total.store(0);
  replayed.store(0);
  if (!standard_error_is_terminal()) return;
  turn.store(FREE);  // an earlier export's line in this process has ended
  erasing[0] = '\r';
  std::memset(erasing + 1, ' ', MOST_COLUMNS);
  erasing[MOST_COLUMNS + 1] = '\r';
  shown_ = std::make_unique<shown>();
  shown_->input = input;
  shown_->output = output;
  uint64_t size = 0, at = 0;
  if (system_size(input, size) && system_position(input, at) && size > at) {
    shown_->input_start = at;
    shown_->input_size = size;
  }
  try {
    shown_->thread = std::thread([this] { shown_->run(); });
  } catch (const std::system_error&) {
    shown_.reset();  // the export goes on without its line
  }
}

progress_line::~progress_line() {
  if (!shown_) return;
  {
    std::lock_guard<std::mutex> lock(shown_->mutex);
    shown_->ending = true;
  }
  shown_->wake.notify_all();
  shown_->thread.join();
  erase_progress_line();
}

void erase_progress_line() {
  for (;;) {
    int free = FREE;
    if (turn.compare_exchange_weak(free, ENDED)) break;
    if (free == ENDED) return;
  }
  size_t width = shown_width.exchange(0);
  if (width == 0) return;
  // The carriage return, the blanks over the line and the "^C" a terminal may
  // have echoed after it, and back.
  width = std::min(width + 2, columns.load() - 1);
  write_standard_error(erasing, width + 1);
  write_standard_error(erasing + MOST_COLUMNS + 1, 1);
}
