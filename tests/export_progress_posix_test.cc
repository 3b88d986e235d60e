// The exporter's progress line, seen through a pseudo-terminal on its standard
// error: shown while an export waits for its input, erased when it ends or is
// interrupted, and never shown with --quiet or where standard error is a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_process.h"
#include "tool_run.h"

namespace {

// An export in dir whose input is the FIFO dir/in.vo, its standard output in
// dir/said and its standard error a pseudo-terminal, or the file dir/err.
class watched_export {
 public:
  watched_export(const scratch_dir& dir, std::vector<std::string> arguments, bool terminal) {
    signal(SIGPIPE, SIG_IGN);
    if (mkfifo(dir.file("in.vo").c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
    int replica = -1;
    if (terminal && openpty(&main_, &replica, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    child_ = fork();
    if (child_ == 0) {
      const int said = open(dir.file("said").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = terminal ? replica : open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (said < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
      dup2(said, 1);
      dup2(err, 2);
      exec_program(EXPORT_BIN, arguments);
    }
    if (terminal) close(replica);
    fifo_ = open(dir.file("in.vo").c_str(), O_WRONLY);
  }
  ~watched_export() {
    if (fifo_ >= 0) close(fifo_);
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (main_ >= 0) close(main_);
  }

  void write_input(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t wrote = write(fifo_, bytes.data() + at, bytes.size() - at);
      if (wrote <= 0) return;
      at += size_t(wrote);
    }
  }
  void end_input() {
    close(fifo_);
    fifo_ = -1;
  }

  // What the terminal has been sent, reading for up to seconds or until text
  // has come.
  const std::string& shown(double seconds, const std::string& text = "") {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (main_ >= 0 && (text.empty() || shown_.find(text) == std::string::npos) &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd ready{main_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char bytes[4096];
      const ssize_t got = read(main_, bytes, sizeof bytes);
      if (got <= 0) break;  // the export and its terminal are gone
      shown_.append(bytes, size_t(got));
    }
    return shown_;
  }

  int status() {
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  pid_t child() const { return child_; }

 private:
  pid_t child_ = -1;
  int main_ = -1, fifo_ = -1;
  std::string shown_;
};

// The end of what the terminal was sent: the line blanked and the cursor back
// at its start.
bool ends_erased(const std::string& shown) {
  const size_t last = shown.rfind('\r', shown.size() - 2);
  return shown.size() >= 2 && shown.back() == '\r' && last != std::string::npos &&
         shown.find_first_not_of(' ', last + 1) == shown.size() - 1;
}

TEST(ExportProgressTest, AtATerminalOneLineShowsTheStageAndIsErasedAtTheEnd) {
  const std::string input = golden("spheres_smooth_4x4.vo");
  struct stage_case {
    const char* output;
    const char* line;  // what the line starts with while the input waits
    bool counts;       // whether the output's size is known before it is written
  };
  const stage_case cases[] = {
      {"shape.pov", "\rreading, 0 B written", false},
      {"shape.stl", "\rreading, ", false},
      {"shape.ply", "\rcounting", true},
  };
  for (const stage_case& c : cases) {
    SCOPED_TRACE(c.output);
    scratch_dir dir;
    watched_export run(dir, {"in.vo", c.output}, true);
    run.write_input(input.substr(0, input.size() / 2));
    EXPECT_NE(run.shown(5, c.line).find(c.line), std::string::npos) << run.shown(0);
    run.write_input(input.substr(input.size() / 2));
    run.end_input();
    EXPECT_EQ(run.status(), 0);
    const std::string& shown = run.shown(1);
    EXPECT_EQ(shown.find('\n'), std::string::npos) << "one line: " << shown;
    // A size said only once counted: an .stl's header is no measure of it.
    if (!c.counts) {
      EXPECT_EQ(shown.find(" of "), std::string::npos) << shown;
    }
    EXPECT_TRUE(ends_erased(shown)) << shown;
    EXPECT_EQ(read_file(dir.file("said")).rfind("orbiform-export: wrote " + std::string(c.output), 0), 0u);
  }
}

TEST(ExportProgressTest, QuietOrStandardErrorNotATerminalShowsNoLine) {
  const std::string input = golden("grids_plates_2x2.vo");
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "--quiet" : "standard error a file");
    scratch_dir dir;
    std::vector<std::string> arguments = {"in.vo", "shape.stl"};
    if (terminal) arguments.insert(arguments.begin(), "--quiet");
    watched_export run(dir, arguments, terminal);
    run.write_input(input.substr(0, 40));
    // Twice the wait before a line is first drawn.
    EXPECT_EQ(run.shown(1.0), "");
    if (!terminal) usleep(1000000);
    run.write_input(input.substr(40));
    run.end_input();
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(run.shown(0.2), "");
    if (!terminal) {
      EXPECT_EQ(read_file(dir.file("err")), "");
    }
    EXPECT_NE(read_file(dir.file("said")).find("wrote shape.stl"), std::string::npos);
  }
}

TEST(ExportProgressTest, AnInterruptedExportErasesItsLine) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    scratch_dir dir;
    watched_export run(dir, {"in.vo", "shape.glb"}, true);
    run.write_input(golden("spheres_smooth_4x4.vo").substr(0, 100));
    ASSERT_NE(run.shown(5, "counting").find("counting"), std::string::npos);
    kill(run.child(), signal_number);
    EXPECT_EQ(run.status(), 128 + signal_number);
    EXPECT_TRUE(ends_erased(run.shown(1))) << run.shown(0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("shape.glb")));
  }
}

}  // namespace
