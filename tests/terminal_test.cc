// The tool at a real terminal, through a pseudo-terminal: keys taken at once, the
// menu key unseen, a key prompt's key echoed, and the terminal's modes given back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <csignal>
#include <string>

#include "tool_process.h"
#include "tool_run.h"

namespace {

class terminal_session {
 public:
  // With job_control the tool runs as a job of a small shell, which says
  // "<stopped>" when the tool is suspended and continues it on a typed line.
  explicit terminal_session(const scratch_dir& dir, bool job_control = false) {
    int replica = -1;
    if (openpty(&main_, &replica, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    tcgetattr(replica, &initial_modes_);
    child_ = fork();
    if (child_ == 0) {
      close(main_);
      login_tty(replica);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      if (job_control) run_as_job();
      exec_program(ORBIFORM_BIN);
    }
    close(replica);
  }

  ~terminal_session() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(main_);
  }

  // Reads what the tool shows until text has appeared; false after five seconds.
  bool wait_for(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (shown_.find(text, consumed_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return false;
    }
    consumed_ = shown_.find(text, consumed_) + text.size();
    return true;
  }

  // Whether the next thing shown, from the end of the last awaited text, is text.
  bool shows_next(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (shown_.size() < consumed_ + text.size()) {
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) break;
    }
    const bool same = shown_.compare(consumed_, text.size(), text) == 0;
    if (same) consumed_ += text.size();
    return same;
  }

  // Waits for text, and then for the one-key mode of the key read after it.
  bool awaits_key_after(const std::string& text) { return wait_for(text) && wait_for_key_mode(); }

  // Waits until the tool has put the terminal into one-key mode.
  bool wait_for_key_mode() {
    for (int i = 0; i < 500; ++i) {
      if (!(modes().c_lflag & ICANON)) return true;
      usleep(10000);
    }
    return false;
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(main_, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  // Waits for the tool to end and returns its status, or 128 + the signal.
  // A tool still running after ten seconds is killed, so a hung run fails the test.
  int finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read_some(100)) {
      if (std::chrono::steady_clock::now() > deadline) kill(child_, SIGKILL);
    }
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  termios modes() const {
    termios now{};
    tcgetattr(main_, &now);
    return now;
  }
  const termios& initial_modes() const { return initial_modes_; }

 private:
  bool read_some(int milliseconds) {
    pollfd fd{main_, POLLIN, 0};
    if (poll(&fd, 1, milliseconds) <= 0) return fd.revents == 0 && milliseconds > 0 && child_alive();
    char buffer[4096];
    const ssize_t got = read(main_, buffer, sizeof buffer);
    if (got <= 0) return false;
    shown_.append(buffer, size_t(got));
    return true;
  }

  [[noreturn]] static void run_as_job() {
    std::signal(SIGTTOU, SIG_IGN);
    const pid_t tool = fork();
    if (tool == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      std::signal(SIGTTOU, SIG_DFL);
      exec_program(ORBIFORM_BIN);
    }
    setpgid(tool, tool);
    tcsetpgrp(STDIN_FILENO, tool);
    for (;;) {
      int status = 0;
      waitpid(tool, &status, WUNTRACED);
      if (!WIFSTOPPED(status)) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      // The modes are left as the tool left them, to be looked at while it is stopped.
      tcsetpgrp(STDIN_FILENO, getpgrp());
      if (write(STDOUT_FILENO, "<stopped>", 9) != 9) _exit(125);
      char line[16];
      if (read(STDIN_FILENO, line, sizeof line) <= 0) _exit(124);
      tcsetpgrp(STDIN_FILENO, tool);
      kill(-tool, SIGCONT);
    }
  }

  bool child_alive() const { return child_ > 0 && waitpid(child_, nullptr, WNOHANG) == 0; }

  int main_ = -1;
  pid_t child_ = -1;
  termios initial_modes_{};
  std::string shown_;
  size_t consumed_ = 0;
};

// Starts a SPIRALS run and waits at its first key question.
void open_direction_question(terminal_session& session) {
  ASSERT_TRUE(session.awaits_key_after("P = SPIRALS"));
  session.type("p");
  ASSERT_TRUE(session.awaits_key_after("( F or B )\r\n"));
}

void expect_same_modes(const termios& now, const termios& before) {
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(now.c_cc[VTIME], before.c_cc[VTIME]);
}

TEST(TerminalTest, KeysAtOnceWithAndWithoutEchoAndTheModesBackAtTheEnd) {
  scratch_dir dir;
  terminal_session session(dir);
  ASSERT_TRUE(session.awaits_key_after("S = SPHERES   G = GRIDS   P = SPIRALS"));
  session.type("s");
  // No Enter was typed, and the menu key does not show: the title follows the choices.
  EXPECT_TRUE(session.shows_next("\r\n\r\n\r\n        -=< SPHERES >=-\r\n"));
  for (const char* answer : {"4\r", "4\r", "1\r", "10\r", "0 0 0\r"}) session.type(answer);
  ASSERT_TRUE(session.awaits_key_after("Do you want Beaded or Smooth (B or S)\r\n"));
  session.type("x");
  EXPECT_TRUE(session.shows_next("x\r\nDo you want Beaded or Smooth (B or S)\r\n"));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("S");
  EXPECT_TRUE(session.shows_next("S\r\n\r\n  Total # spheres generated  = 25"));
  EXPECT_EQ(session.finish(), 0);
  expect_same_modes(session.modes(), session.initial_modes());
  EXPECT_NE(read_file(dir.file("sphere.vo")).find("// TOTAL # SPHERES  = 25"), std::string::npos);
}

TEST(TerminalTest, TheRefusedAndTheAcceptedKeyAreShownWhereTheyWereTyped) {
  scratch_dir dir;
  terminal_session session(dir);
  open_direction_question(session);
  session.type("q");
  EXPECT_TRUE(session.shows_next("q\r\nDo you want spiral to turn Forwards or Backwards ( F or B )\r\n"));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("b");
  EXPECT_TRUE(session.shows_next("b\r\nEnter number of turns around the sphere\r\n"));
}

TEST(TerminalTest, CtrlCAtAKeyPromptInterruptsAndGivesTheModesBack) {
  scratch_dir dir;
  terminal_session session(dir);
  ASSERT_TRUE(session.awaits_key_after("P = SPIRALS"));
  session.type("\x03");
  EXPECT_EQ(session.finish(), 128 + SIGINT);
  expect_same_modes(session.modes(), session.initial_modes());
  EXPECT_FALSE(access(dir.file("sphere.vo").c_str(), F_OK) == 0);
}

TEST(TerminalTest, CtrlZGivesTheModesBackWhileSuspendedAndTakesKeysAgainAfter) {
  scratch_dir dir;
  terminal_session session(dir, true);
  open_direction_question(session);
  session.type("\x1a");
  ASSERT_TRUE(session.wait_for("<stopped>"));
  expect_same_modes(session.modes(), session.initial_modes());
  session.type("\r");  // the shell's "fg"
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("f");
  EXPECT_TRUE(session.wait_for("f\r\nEnter number of turns around the sphere\r\n"));
  session.type("\x03");
  EXPECT_EQ(session.finish(), 128 + SIGINT);
  expect_same_modes(session.modes(), session.initial_modes());
}

TEST(TerminalTest, CursorKeysAreRefusedAsOneKeyWithoutEcho) {
  scratch_dir dir;
  terminal_session session(dir);
  open_direction_question(session);
  // The down-arrow key ends in "B", which must not pass for Backwards.
  session.type("\x1b[B");
  EXPECT_TRUE(session.shows_next("\r\nDo you want spiral to turn Forwards or Backwards ( F or B )\r\n"));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("f");
  EXPECT_TRUE(session.shows_next("f\r\nEnter number of turns around the sphere\r\n"));
}

TEST(TerminalTest, EscapeSequencesWithParameterBytesAreOneRefusedKey) {
  // Ctrl-down, and two terminal replies whose parameters hold '?', ';' and '>'; each
  // ends in a letter that the question would accept.
  for (const char* sequence : {"\x1b[1;5B", "\x1b[?1;2c", "\x1b[>0;95;0c", "\x1b[2;3 F"}) {
    scratch_dir dir;
    terminal_session session(dir);
    open_direction_question(session);
    session.type(sequence);
    EXPECT_TRUE(session.shows_next("\r\nDo you want spiral to turn Forwards or Backwards ( F or B )\r\n"))
        << sequence + 1;
    ASSERT_TRUE(session.wait_for_key_mode());
    session.type("f");
    EXPECT_TRUE(session.shows_next("f\r\nEnter number of turns around the sphere\r\n")) << sequence + 1;
  }
}

TEST(TerminalTest, CtrlDAtALineQuestionAnswersTheRestEmptyWithoutWaiting) {
  scratch_dir dir;
  terminal_session session(dir);
  open_direction_question(session);
  session.type("f");
  ASSERT_TRUE(session.wait_for("Enter number of turns around the sphere\r\n"));
  session.type("\x04");
  // Nothing more is typed: every later question is shown and read as empty, and the
  // key question at the end finds the input ended.
  EXPECT_TRUE(session.wait_for("Off-center location (X Y Z) seperated by spaces\r\n"));
  EXPECT_TRUE(session.wait_for("Do you want Beaded or Smooth (B or S)\r\n"));
  EXPECT_EQ(session.finish(), 1);
  expect_same_modes(session.modes(), session.initial_modes());
  EXPECT_FALSE(access(dir.file("sphere.vo").c_str(), F_OK) == 0);
}

}  // namespace
