// AFL++ harness over the tool's whole input: the first byte of a test case picks
// the command-line options (bit 0: -CT, bit 1: -XT), the rest is what the user
// types. The tool runs in a child process, in the current directory, and the
// harness aborts, for the fuzzer to see, when the run ends in any way but the
// documented ones:
//   - exit status 0, and "sphere.vo" complete: it ends with the dialect's totals;
//   - exit status 1 or 3, and "sphere.vo" untouched, or holding the header and
//     no totals (after the floating-point stop, records up to the one that failed).
//
// Sizes are bounded here, not in the tool: numbers of more than three digits are
// cut to three, so counts stay below 1000, and the file may grow to 4 MiB, past
// which a write fails as on a full disk.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "run/driver.h"

namespace {

const char UNTOUCHED[] = "a file of an earlier run\n";
constexpr rlim_t FILE_LIMIT = 4 << 20;

std::string read_input() {
  std::string input;
  char buffer[4096];
  for (ssize_t got; (got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) input.append(buffer, size_t(got));
  return input;
}

std::string cap_numbers(const std::string& typed) {
  std::string capped;
  int digits_in_a_row = 0;
  for (char c : typed) {
    digits_in_a_row = c >= '0' && c <= '9' ? digits_in_a_row + 1 : 0;
    if (digits_in_a_row <= 3) capped += c;
  }
  return capped;
}

[[noreturn]] void run_tool_in_child(const std::string& typed, unsigned char options) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int input = memfd_create("dialogue", 0);
  if (input < 0 || write(input, typed.data(), typed.size()) != ssize_t(typed.size())) _exit(120);
  lseek(input, 0, SEEK_SET);
  dup2(input, STDIN_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{FILE_LIMIT, FILE_LIMIT};
  setrlimit(RLIMIT_FSIZE, &limit);
  char name[] = "orbiform";
  char ctds[] = "-CT";
  char extended[] = "-XT";
  char* argv[4] = {name, nullptr, nullptr, nullptr};
  int argc = 1;
  if (options & 1) argv[argc++] = ctds;
  if (options & 2) argv[argc++] = extended;
  std::exit(run_orbiform(argc, argv));
}

bool has_header(const std::string& file) {
  return file.rfind("\r\n/*-----", 0) == 0 || file.rfind(";-----", 0) == 0;
}

bool is_complete(const std::string& file) {
  static const std::regex totals(
      "(\r\n// TOTAL # CONES OR POLYGONS = |\r\n; TOTAL # coordinates  = )[0-9]+$");
  return has_header(file) && std::regex_search(file, totals);
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "orbiform ended badly: %s\n", what);
  std::abort();
}

}  // namespace

int main() {
  std::string input = read_input();
  if (input.empty()) return 0;
  const unsigned char options = static_cast<unsigned char>(input[0]);
  const std::string typed = cap_numbers(input.substr(1));
  std::ofstream("sphere.vo", std::ios::binary | std::ios::trunc) << UNTOUCHED;

  const pid_t child = fork();
  if (child == 0) run_tool_in_child(typed, options);
  int status = 0;
  waitpid(child, &status, 0);

  check(!WIFSIGNALED(status), "killed by a signal");
  const int code = WEXITSTATUS(status);
  check(code == 0 || code == 1 || code == 3, "an undocumented exit status");
  std::ifstream in("sphere.vo", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (code == 0) {
    check(is_complete(file), "a completed run left an incomplete file");
  } else if (file != UNTOUCHED) {
    check(has_header(file), "a stopped run left a file without its header");
    check(file.find("TOTAL #") == std::string::npos, "a stopped run left a file with totals");
    // The floating-point stop comes between records: after the closing line of the
    // header, a record's closing brace, a coordinate line or a blank line.
    const char last = file.back();
    if (code == 3) check(last == '/' || last == '}' || last == ' ' || last == '\n', "a stop in a record");
  }
  return 0;
}
