// termios and signals, and nothing else.
#include "run/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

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

}  // namespace

bool terminal_attach() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &user_modes) != 0) return false;
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) install(signal_number, on_ending_signal);
  install(SIGTSTP, on_stop_signal);
  std::atexit(restore_user_modes);
  return true;
}

void terminal_key_mode(bool on) {
  if (on) {
    apply_key_mode();
    key_mode_on = 1;
  } else {
    restore_user_modes();
    key_mode_on = 0;
  }
}

int terminal_eof_byte() { return user_modes.c_cc[VEOF]; }

bool terminal_input_within(int milliseconds) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, milliseconds) > 0;
}
