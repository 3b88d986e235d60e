// termios and signals, and nothing else: one-key mode for key reads, and the user's
// own modes back on every way out (normal end, the stops, Ctrl-C and the other
// ending signals) and while the run is suspended by Ctrl-Z.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "run/console.h"
#include "run/terminal.h"

const bool CR_IS_PART_OF_LINE_END = false;

namespace {

termios user_modes;
volatile sig_atomic_t key_mode_on = 0;

void apply_key_mode() {
  termios modes = user_modes;
  modes.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void restore_user_modes() {
  if (key_mode_on) tcsetattr(STDIN_FILENO, TCSANOW, &user_modes);
}

void key_mode(bool on) {
  if (on) {
    apply_key_mode();
    key_mode_on = 1;
  } else {
    restore_user_modes();
    key_mode_on = 0;
  }
}

// The handler's own signal is blocked while it runs; unblocked, the signal raised
// again with its default action takes effect at once.
void raise_default(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  std::raise(signal_number);
}

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void on_ending_signal(int signal_number) {
  restore_user_modes();
  raise_default(signal_number);
}

void on_stop_signal(int) {
  const int saved_errno = errno;
  restore_user_modes();
  raise_default(SIGTSTP);
  // Here the run continues after the suspension; the shell may have changed the
  // modes meanwhile, and those are the ones to give back at the end.
  tcgetattr(STDIN_FILENO, &user_modes);
  install(SIGTSTP, on_stop_signal);
  if (key_mode_on) apply_key_mode();
  errno = saved_errno;
}

bool input_within(int milliseconds) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, milliseconds) > 0;
}

int read_byte() {
  unsigned char byte;
  return read_input(reinterpret_cast<char*>(&byte), 1) == 1 ? byte : EOF;
}

// A cursor or function key sends ESC and its sequence at once: take them all as
// one key, and a lone ESC likewise.
void skip_escape_sequence() {
  if (!input_within(30)) return;
  const int kind = read_byte();
  if (kind != '[' && kind != 'O') return;
  while (input_within(30)) {
    const int c = read_byte();
    const bool final_byte = c >= 0x40 && c <= 0x7e;
    if (c == EOF || final_byte || kind == 'O') return;
  }
}

}  // namespace

bool terminal_attach() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &user_modes) != 0) return false;
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) install(signal_number, on_ending_signal);
  install(SIGTSTP, on_stop_signal);
  std::atexit(restore_user_modes);
  return true;
}

// A standard input left non-blocking by whoever made it has no bytes yet, not
// no more of them: wait until it has.
size_t read_input(char* bytes, size_t size) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, bytes, size);
    if (got >= 0) return size_t(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd readable = {STDIN_FILENO, POLLIN, 0};
      poll(&readable, 1, -1);
    } else if (errno != EINTR) {
      return 0;
    }
  }
}

// The key is read past the console's buffer, which is empty here: at a terminal a
// read returns at most one line, and line reads take it up to its "\n".
int terminal_read_key() {
  key_mode(true);
  int key = read_byte();
  if (key == user_modes.c_cc[VEOF]) key = EOF;
  if (key == 0x1b) {
    skip_escape_sequence();
    key = NO_CHARACTER_KEY;
  }
  key_mode(false);
  return key;
}
