// orbiform-export when things go wrong around it, on a POSIX system: signals in
// the middle of an export, two exports racing to one name, names that lie in
// wait beside the output, a file system that fills, a close that fails, a
// standard output that cannot be written, inputs that are pipes, and limits on
// memory and threads. Each export either commits a whole file of its own or
// leaves the directory as it found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "export_run.h"
#include "program_launcher.h"
#include "tool_process.h"
#include "tool_run.h"

namespace {

// The golden files that the pipe test converts. Together with FORMATS they form a grid, so a shape
// added here is exported in each format there, through standard input and a FIFO alike.
const char* const SHAPES[] = {"spheres_smooth_4x4.vo", "grids_plates_2x2.vo", "spirals_ctds_1x4_groups2.vo"};
// The ending of the output name is all that tells the exporter which format to write, since no
// test passes a format option. Each entry keeps its dot, so "out" + ".stl" gives the name
// directly.
const char* const FORMATS[] = {".pov", ".obj", ".glb", ".stl", ".ply"};

// An export started in dir, with its standard output and error in dir/said;
// before it runs, prepare may set limits or the environment.
pid_t start_export(
    const scratch_dir& dir, const std::vector<std::string>& arguments,
    const std::function<void()>& prepare = [] {}) {
  // Everything up to exec_program happens in the child, so the redirections, the change of
  // directory and whatever prepare does leave the test process as it was.
  const pid_t child = fork();
  if (child == 0) {
    const int said = open(dir.file("said").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 keeps a failed setup apart from the 0, 1 and 2 that the tests expect of the exporter
    // itself.
    if (said < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(said, 1);
    dup2(said, 2);
    // This runs after both descriptors point at said, so prepare can move standard output
    // elsewhere while error messages still land in said. The test of an unwritable standard output
    // depends on that order.
    prepare();
    exec_program(EXPORT_BIN, arguments);
  }
  // The child is still running here. The caller has to pass the pid to status_of, which waits for
  // it, before it can rely on what is in said or in the directory.
  return child;
}

// The exit status, or 128 + the signal that ended the process.
int status_of(pid_t child) {
  // Blocks until the child ends and reaps it, so it is called once for each pid. A child killed by
  // SIGTERM (15) gives 128 + 15 = 143, while one that exits with 1 gives 1.
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// It returns once the export has ended, so it cannot serve an export that reads from a held_fifo:
// this process would wait here and not feed it. Those tests call start_export and status_of
// themselves.
int run_export_in(
    const scratch_dir& dir, const std::vector<std::string>& arguments,
    const std::function<void()>& prepare = [] {}) {
  return status_of(start_export(dir, arguments, prepare));
}

// The temporary files in dir.
std::vector<std::string> partials(const scratch_dir& dir) {
  // The match is on ".partial" anywhere in the name, whoever made the file. A test that puts such
  // a name in the directory itself has to take it out of the result before expecting an empty
  // list.
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".partial") != std::string::npos) found.push_back(name);
  }
  return found;
}

// A temporary file beside the output shows that the export has got as far as writing. It polls
// 1000 times, 10 ms apart, so after roughly ten seconds it gives up with false and the test does
// not hang.
bool wait_for_partial(const scratch_dir& dir) {
  for (int i = 0; i < 1000; ++i) {
    if (!partials(dir).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// What an export of a golden file to name writes, from a file of its own.
std::string exported(const std::string& shape, const std::string& name,
                     const std::vector<std::string>& options = {}) {
  // The run has a directory to itself, so nothing a test prepares can affect the expected bytes.
  // Callers mostly pass the same output name as in their own run, because an .obj names its .mtl
  // inside.
  scratch_dir dir;
  write_file(dir.file("in.vo"), golden(shape));
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.end(), {"in.vo", name});
  EXPECT_EQ(run_export_in(dir, arguments), 0) << read_file(dir.file("said"));
  // For an .obj this is the mesh alone; the .mtl written beside it is not returned.
  return read_file(dir.file(name));
}

// A FIFO whose writer hands over half a file, then waits to be told to go on.
class held_fifo {
 public:
  // Makes the FIFO's name but does not open it: opening for writing would block until a reader
  // came. Construct it before starting the export, which looks for the name.
  held_fifo(const scratch_dir& dir, const std::string& name, const std::string& bytes)
      : path_(dir.file(name)), bytes_(bytes) {
    if (mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_;
  }
  // Where a failed ASSERT leaves a test early, this still hands over the rest and closes the FIFO,
  // so a waiting exporter sees its input end. Declare it after its scratch_dir, so that it is
  // destroyed first.
  ~held_fifo() { finish(); }
  // Opens the FIFO once a reader has, and writes the first half.
  void start() {
    // Blocks until the exporter opens the other end, so call it after start_export; before that,
    // the test would wait for a reader that has not been started.
    fd_ = open(path_.c_str(), O_WRONLY);
    ASSERT_GE(fd_, 0);
    // With 1001 bytes this sends bytes 0 to 499, and finish sends 500 to 1000. In between, the
    // exporter has an input that has not ended, which holds it in the middle of its work.
    write_some(0, bytes_.size() / 2);
  }
  void finish() {
    // Covers a FIFO that was never started as well as the destructor's second call after an
    // explicit finish.
    if (fd_ < 0) return;
    write_some(bytes_.size() / 2, bytes_.size());
    // The reader sees the end of its input when the last writer closes, so without this the
    // exporter would go on waiting for more bytes.
    close(fd_);
    fd_ = -1;
  }

 private:
  // Writes the bytes from from up to but not including to. One write may take fewer than asked, so
  // the loop goes on from where it stopped, and it blocks while the pipe is full.
  void write_some(size_t from, size_t to) {
    while (from < to) {
      const ssize_t wrote = write(fd_, bytes_.data() + from, to - from);
      if (wrote <= 0) return;  // the reader is gone
      from += size_t(wrote);
    }
  }
  std::string path_, bytes_;
  // Negative while the FIFO is not open; finish relies on it to do its work at most once.
  int fd_ = -1;
};

// PROGRAM_LAUNCHER is a list of words ended by null, so a null first entry means that the exporter
// runs without a launcher. Tests that preload faults, limit memory or watch /proc skip otherwise,
// as they would act on the launcher.
bool cross_built() { return PROGRAM_LAUNCHER[0] != nullptr; }

// No core file from a SIGQUIT: what is left is the export's alone.
void no_core() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}

// Before the exporter starts: faults at exact moments (file_faults_preload.cc),
// set by the environment's name=value words.
std::function<void()> with_faults(const std::vector<std::string>& settings) {
  // The settings are captured by value because the returned function runs later, in the child,
  // when the list the caller passed may be gone.
  return [settings] {
    no_core();
    for (const std::string& setting : settings) {
      // The split is at the first equals sign, so a value may hold others:
      // "ORBIFORM_FAULT_FAIL_CLOSE=1" becomes that name and "1".
      const size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    // The sanitizers' runtime then comes second, as it may here.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    // The dynamic loader reads this when a program starts, so setting it in the forked child
    // affects the exporter and not the test that is already running.
    setenv("LD_PRELOAD", FILE_FAULTS_PRELOAD, 1);
  };
}

// The names in a directory.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    found.push_back(entry.path().filename().string());
  // A directory is listed in no particular order; sorting makes the result comparable with a fixed
  // list.
  std::sort(found.begin(), found.end());
  return found;
}

// The FIFO holds back half of the input, so the export cannot finish before the signal arrives.
// Without that, a quick export could complete first and the test would depend on timing.
TEST(ExportFailureTest, AnInterruptedExportLeavesNothingAndKeepsTheEarlierOutput) {
  // After the signal ends the exporter, the FIFO's destructor still writes the second half. With
  // no reader left, that write would raise SIGPIPE and kill the test process; ignored, it just
  // fails and write_some returns.
  std::signal(SIGPIPE, SIG_IGN);  // the FIFO's reader ends first
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const char* format : {".stl", ".obj", ".pov"}) {
      SCOPED_TRACE(std::string(format) + " signal " + std::to_string(signal_number));
      scratch_dir dir;
      const std::string output = std::string("out") + format;
      write_file(dir.file(output), "an earlier export");
      // Written for each format, so the .stl and .pov runs also show that a file of this name
      // beside the output is left alone.
      write_file(dir.file("out.mtl"), "earlier materials");
      held_fifo fifo(dir, "in.vo", golden("spheres_smooth_4x4.vo"));
      const pid_t child = start_export(dir, {"in.vo", output}, no_core);
      fifo.start();
      // A signal sent before any temporary file existed would find nothing to clean up, and the
      // checks below would pass without testing anything.
      ASSERT_TRUE(wait_for_partial(dir));
      kill(child, signal_number);
      EXPECT_EQ(status_of(child), 128 + signal_number) << read_file(dir.file("said"));
      EXPECT_EQ(partials(dir), std::vector<std::string>());
      EXPECT_EQ(read_file(dir.file(output)), "an earlier export");
      EXPECT_EQ(read_file(dir.file("out.mtl")), "earlier materials");
    }
  }
  std::signal(SIGPIPE, SIG_DFL);
}

// Here the signal comes right after a chosen call, not at a time the test picks. Before the output
// is in place, the export must end by the signal and leave nothing; from the rename on, it must
// finish with status 0.
TEST(ExportFailureTest, ASignalAtTheMomentsBetweenLeavesNothingOrAWholeExport) {
  if (cross_built()) GTEST_SKIP() << "the faults would be loaded into the emulator, not the exporter";
  struct moment {
    const char* what;
    const char* format;
    // The call after which the signal comes, then the signal's number: "mkostemp:15" goes with
    // SIGTERM, as that row's status of 128 + SIGTERM shows.
    std::string fault;
    int status;  // 128 + the signal, or 0 where the export is already in place
  };
  const moment cases[] = {
      {"a scratch file just made, a .ply", ".ply", "ORBIFORM_FAULT_SIGNAL_AFTER=mkostemp:15", 128 + SIGTERM},
      {"a scratch file just made, an .obj", ".obj", "ORBIFORM_FAULT_SIGNAL_AFTER=mkostemp:2", 128 + SIGINT},
      {"a scratch file just made, a .glb", ".glb", "ORBIFORM_FAULT_SIGNAL_AFTER=mkostemp:3", 128 + SIGQUIT},
      {"the output just moved into place", ".stl", "ORBIFORM_FAULT_SIGNAL_AFTER=rename:2", 0},
      {"between the .obj and its .mtl", ".obj", "ORBIFORM_FAULT_SIGNAL_AFTER=rename:15", 0},
  };
  for (const moment& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string output = std::string("out") + c.format;
    const std::string expected = exported("spheres_smooth_4x4.vo", output);
    scratch_dir dir;
    write_file(dir.file("in.vo"), golden("spheres_smooth_4x4.vo"));
    write_file(dir.file(output), "an earlier export");
    write_file(dir.file("out.mtl"), "earlier materials");
    // Scratch files get a directory of their own through TMPDIR, so a forgotten one is found
    // whatever its name, separately from the partial files beside the output.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("scratch")));
    const int status =
        run_export_in(dir, {"in.vo", output}, with_faults({c.fault, "TMPDIR=" + dir.file("scratch")}));
    EXPECT_EQ(status, c.status) << read_file(dir.file("said"));
    EXPECT_EQ(names_in(dir.file("scratch")), std::vector<std::string>());
    EXPECT_EQ(partials(dir), std::vector<std::string>());
    if (c.status == 0) {
      // rfind with position 0 can match only at the start, so this asks whether said begins with
      // the summary; the text after the colon is left open.
      EXPECT_EQ(read_file(dir.file("said")).rfind("orbiform-export: wrote " + output + ": ", 0), 0u)
          << read_file(dir.file("said"));
      EXPECT_EQ(read_file(dir.file(output)), expected);
    } else {
      EXPECT_EQ(read_file(dir.file(output)), "an earlier export");
      EXPECT_EQ(read_file(dir.file("out.mtl")), "earlier materials");
    }
  }
}

// An .obj and its .mtl are two files and so two moves. The rows block one of the two places with a
// directory, and the other file must then stay as it was, or stay absent.
TEST(ExportFailureTest, AnObjAndItsMaterialsMoveIntoPlaceTogetherOrNotAtAll) {
  struct pair_case {
    const char* what;
    // The test fills each earlier file with "earlier " and its name, so x.obj holds "earlier
    // x.obj"; the bytes in kept have to be spelled the same way.
    std::vector<std::string> earlier_files, earlier_directories;
    int status;
    std::string said;                                       // for a failure
    std::vector<std::pair<std::string, std::string>> kept;  // files and the bytes they keep
    std::vector<std::string> absent;
  };
  const pair_case cases[] = {
      {"the .mtl's place a directory, beside an earlier .obj",
       {"x.obj"},
       {"x.mtl"},
       1,
       "orbiform-export: cannot write x.mtl: Is a directory\n",
       {{"x.obj", "earlier x.obj"}},
       {}},
      {"the .mtl's place a directory, no earlier .obj",
       {},
       {"x.mtl"},
       1,
       "orbiform-export: cannot write x.mtl: Is a directory\n",
       {},
       {"x.obj"}},
      {"the .obj's place a directory, beside an earlier .mtl",
       {"x.mtl"},
       {"x.obj"},
       1,
       "orbiform-export: cannot write x.obj: Is a directory\n",
       {{"x.mtl", "earlier x.mtl"}},
       {}},
      {"both earlier files replaced", {"x.obj", "x.mtl"}, {}, 0, "", {}, {}},
  };
  const std::string obj = exported("grids_plates_2x2.vo", "x.obj");
  // exported returns just the .obj, so the expected materials come from one more run, under the
  // same names.
  const std::string mtl = [] {
    scratch_dir dir;
    write_file(dir.file("in.vo"), golden("grids_plates_2x2.vo"));
    EXPECT_EQ(run_export_in(dir, {"in.vo", "x.obj"}), 0);
    return read_file(dir.file("x.mtl"));
  }();
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    write_file(dir.file("in.vo"), golden("grids_plates_2x2.vo"));
    for (const std::string& name : c.earlier_files) write_file(dir.file(name), "earlier " + name);
    for (const std::string& name : c.earlier_directories) std::filesystem::create_directory(dir.file(name));
    EXPECT_EQ(run_export_in(dir, {"in.vo", "x.obj"}), c.status);
    if (c.status == 0) {
      EXPECT_EQ(read_file(dir.file("x.obj")), obj);
      EXPECT_EQ(read_file(dir.file("x.mtl")), mtl);
    } else {
      EXPECT_EQ(read_file(dir.file("said")), c.said);
    }
    for (const auto& [name, bytes] : c.kept) EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    // A directory in the way must also survive: clearing it to make room for the output would be a
    // loss as well.
    for (const std::string& name : c.earlier_directories)
      EXPECT_TRUE(std::filesystem::is_directory(dir.file(name))) << name;
    EXPECT_EQ(partials(dir), std::vector<std::string>());
  }
}

// All the data may have been accepted by the time close reports an error. The earlier output is
// expected to survive, so the result of the close has to be known before the new file takes its
// place.
TEST(ExportFailureTest, AFailedCloseIsAFailedWrite) {
  if (cross_built()) GTEST_SKIP() << "the faults would be loaded into the emulator, not the exporter";
  for (const char* format : {".pov", ".obj", ".stl", ".glb"}) {
    SCOPED_TRACE(format);
    scratch_dir dir;
    write_file(dir.file("in.vo"), golden("spheres_smooth_4x4.vo"));
    const std::string output = std::string("out") + format;
    write_file(dir.file(output), "an earlier export");
    EXPECT_EQ(run_export_in(dir, {"in.vo", output}, with_faults({"ORBIFORM_FAULT_FAIL_CLOSE=1"})), 1);
    EXPECT_EQ(read_file(dir.file("said")),
              "orbiform-export: cannot write " + output + ": Input/output error\n");
    EXPECT_EQ(read_file(dir.file(output)), "an earlier export");
    // For the .obj row, a failed close must not leave the materials behind on their own either.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.mtl")));
    EXPECT_EQ(partials(dir), std::vector<std::string>());
  }
}

TEST(ExportFailureTest, AStandardOutputThatCannotBeWrittenIsAFailureThatKeepsTheOutput) {
  struct output_case {
    const char* what;
    std::vector<std::string> arguments;
    // Passed as prepare, so it runs once fds 1 and 2 both lead to said. It replaces fd 1 alone,
    // which is why the error message can still be read there.
    std::function<void()> standard_output;  // puts fd 1 somewhere
    std::string said;
  };
  // /dev/full opens normally, but each write to it fails with "No space left on device", so the
  // failure appears when the summary is written out.
  const auto full = [] {
    const int fd = open("/dev/full", O_WRONLY);
    dup2(fd, 1);
    close(fd);
  };
  const auto closed_pipe = [] {
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    // With the reading end closed, the pipe has no reader at all, so a write to it fails at once
    // and not by chance of timing.
    close(ends[0]);
    dup2(ends[1], 1);
    close(ends[1]);
    // The expected status is 1. Were the exporter ended by this signal, status_of would give 128 +
    // 13 = 141, so it has to turn the broken pipe into an error message itself.
    std::signal(SIGPIPE, SIG_DFL);  // as a shell starts a pipeline
  };
  const output_case cases[] = {
      {"the summary on a full device",
       {"in.vo", "out.stl"},
       full,
       "orbiform-export: cannot write to standard output: No space left on device\n"},
      {"the summary to a reader that is gone",
       {"in.vo", "out.obj"},
       closed_pipe,
       "orbiform-export: cannot write to standard output: Broken pipe\n"},
      {"the version on a full device",
       {"--version"},
       full,
       "orbiform-export: cannot write to standard output: No space left on device\n"},
  };
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    write_file(dir.file("in.vo"), golden("spheres_smooth_4x4.vo"));
    EXPECT_EQ(run_export_in(dir, c.arguments, c.standard_output), 1);
    EXPECT_EQ(read_file(dir.file("said")), c.said);
    // Two arguments mean an input and an output; the --version row has one and writes no file. The
    // export stays in place, whole, although the status is 1, because only the summary was lost.
    if (c.arguments.size() == 2) {
      EXPECT_EQ(read_file(dir.file(c.arguments[1])), exported("spheres_smooth_4x4.vo", c.arguments[1]));
    }
    EXPECT_EQ(partials(dir), std::vector<std::string>());
  }
}

TEST(ExportFailureTest, OutputNamesAsLongAsTheFileSystemTakesAreWritten) {
  // The temporary name adds 17 characters to the output's, which it cuts short.
  const long longest = pathconf("/tmp", _PC_NAME_MAX);
  for (const char* format : {".stl", ".obj"}) {
    for (const long length : {longest - 17, longest - 16, longest - 1, longest}) {
      // Both endings have four characters, so the n's and the ending together come to exactly the
      // length wanted.
      const std::string name = std::string(size_t(length) - 4, 'n') + format;
      SCOPED_TRACE(std::string(format) + " " + std::to_string(length));
      scratch_dir dir;
      write_file(dir.file("in.vo"), golden("grids_plates_2x2.vo"));
      EXPECT_EQ(run_export_in(dir, {"in.vo", name}), 0) << read_file(dir.file("said"));
      std::string expected = exported("grids_plates_2x2.vo", "x" + std::string(format));
      const size_t library = expected.find("mtllib x.mtl");
      // An .obj names its materials after itself, so the short run says "mtllib x.mtl". Seven
      // characters skip "mtllib " and the one x gives way to the long name without its ending; an
      // .stl has no such line and stays as it is.
      if (library != std::string::npos) expected.replace(library + 7, 1, name.substr(0, name.size() - 4));
      EXPECT_EQ(read_file(dir.file(name)), expected);
      EXPECT_EQ(partials(dir), std::vector<std::string>());
    }
  }
}

// The first export is held halfway by its FIFO while the second runs from start to end. Sharing
// one temporary file would mix their bytes, or let one export move the other's file away.
TEST(ExportFailureTest, TwoExportsToOneNameEachCommitAWholeFileOfTheirOwn) {
  for (const char* format : {".stl", ".obj", ".glb"}) {
    SCOPED_TRACE(format);
    const std::string output = std::string("same") + format;
    const std::string big = exported("spheres_smooth_4x4.vo", output);
    const std::string small = exported("grids_plates_2x2.vo", output);
    scratch_dir dir;
    write_file(dir.file("small.vo"), golden("grids_plates_2x2.vo"));
    held_fifo fifo(dir, "big.vo", golden("spheres_smooth_4x4.vo"));
    const pid_t slow = start_export(dir, {"big.vo", output});
    fifo.start();
    ASSERT_TRUE(wait_for_partial(dir));
    // The second export starts and ends while the first is in the middle.
    scratch_dir second;
    // The second export works in another directory so that its said does not overwrite the first
    // one's; its input and output are therefore given by their full paths.
    EXPECT_EQ(status_of(start_export(second, {dir.file("small.vo"), dir.file(output)})), 0)
        << read_file(second.file("said"));
    // The first export still has its own temporary file open here, and must not have touched the
    // shared name yet.
    EXPECT_EQ(read_file(dir.file(output)), small);
    fifo.finish();
    EXPECT_EQ(status_of(slow), 0) << read_file(dir.file("said"));
    EXPECT_EQ(read_file(dir.file(output)), big);  // the last to finish wins, whole
    EXPECT_EQ(partials(dir), std::vector<std::string>());
  }
}

TEST(ExportFailureTest, NamesBesideTheOutputAndTheInputItselfAreNeverWritten) {
  // The rows capture this by reference and compare against it, so an input that was overwritten,
  // even in part, shows up as different bytes.
  const std::string input = golden("grids_plates_2x2.vo");
  struct odd_name {
    const char* what;
    std::function<void(const scratch_dir&)> make;  // files beside the export's
    std::vector<std::string> arguments;
    int status;
    std::vector<std::pair<std::string, std::string>> kept;  // files and the bytes they keep
  };
  const odd_name cases[] = {
      {"an input named as the old temporary file",
       [&](const scratch_dir& d) { write_file(d.file("x.pov.partial"), input); },
       {"x.pov.partial", "x.pov"},
       0,
       {{"x.pov.partial", input}}},
      {"a link where the old temporary file was",
       [&](const scratch_dir& d) {
         write_file(d.file("in.vo"), input);
         write_file(d.file("precious"), "precious");
         // The link leads to precious, so opening y.pov.partial for writing would destroy that
         // file's contents through the link.
         std::filesystem::create_symlink("precious", d.file("y.pov.partial"));
       },
       {"in.vo", "y.pov"},
       0,
       {{"precious", "precious"}}},
      {"the materials as the input",
       [&](const scratch_dir& d) { write_file(d.file("y.mtl"), input); },
       {"y.mtl", "y.obj"},
       2,
       {{"y.mtl", input}}},
      {"the output as the input",
       [&](const scratch_dir& d) { write_file(d.file("in.stl"), input); },
       {"in.stl", "in.stl"},
       2,
       {{"in.stl", input}}},
      {"the output a hard link to the input",
       [&](const scratch_dir& d) {
         write_file(d.file("in.vo"), input);
         // Two names for one file, with neither a link to the other: comparing paths cannot tell
         // that writing out.ply would replace the input, so the files themselves have to be
         // compared.
         std::filesystem::create_hard_link(d.file("in.vo"), d.file("out.ply"));
       },
       {"in.vo", "out.ply"},
       2,
       {{"in.vo", input}}},
      {"the output a link to the input",
       [&](const scratch_dir& d) {
         write_file(d.file("in.vo"), input);
         std::filesystem::create_symlink("in.vo", d.file("out.pov"));
       },
       {"in.vo", "out.pov"},
       2,
       {{"in.vo", input}}},
      {"a failed OBJ beside earlier files",
       [&](const scratch_dir& d) {
         // Half an input is refused during the export, with status 1, not beforehand with status 2
         // as when the output is the input. The earlier mesh and materials must both outlast it.
         write_file(d.file("cut.vo"), input.substr(0, input.size() / 2));
         write_file(d.file("z.obj"), "earlier mesh");
         write_file(d.file("z.mtl"), "earlier materials");
       },
       {"cut.vo", "z.obj"},
       1,
       {{"z.obj", "earlier mesh"}, {"z.mtl", "earlier materials"}}},
  };
  for (const odd_name& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    c.make(dir);
    EXPECT_EQ(run_export_in(dir, c.arguments), c.status) << read_file(dir.file("said"));
    // Status 2 marks the rows in which the export would write over its own input, and the message
    // must say so.
    if (c.status == 2) {
      EXPECT_NE(read_file(dir.file("said")).find("is the input itself"), std::string::npos);
    }
    for (const auto& [name, bytes] : c.kept) EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
    std::vector<std::string> left = partials(dir);
    // The rows made x.pov.partial and y.pov.partial themselves, so they are no leftovers. In rows
    // without them the two erasures change nothing.
    left.erase(std::remove(left.begin(), left.end(), "x.pov.partial"), left.end());
    left.erase(std::remove(left.begin(), left.end(), "y.pov.partial"), left.end());
    EXPECT_EQ(left, std::vector<std::string>());
  }
}

TEST(ExportFailureTest, AFileSystemThatFillsIsReportedWithTheSystemsReason) {
  // A file-size limit fails a write as a full disk does, with a reason of its own.
  for (const char* format : FORMATS) {
    SCOPED_TRACE(format);
    scratch_dir dir;
    write_file(dir.file("in.vo"), golden("spheres_smooth_4x4.vo"));
    const std::string output = std::string("out") + format;
    write_file(dir.file(output), "an earlier export");
    const int status = run_export_in(dir, {"in.vo", output}, [] {
      // The limit is 1024 bytes for any one file, said included, so the message has to stay
      // shorter than that. Going past it also raises SIGXFSZ, which ends a process by default; a
      // status of 1 means that the exporter reported the failed write instead.
      const rlimit small{1024, 1024};
      setrlimit(RLIMIT_FSIZE, &small);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(dir.file("said")), "orbiform-export: cannot write " + output + ": File too large\n");
    EXPECT_EQ(read_file(dir.file(output)), "an earlier export");
    EXPECT_EQ(partials(dir), std::vector<std::string>());
  }
}

// A pipe cannot be rewound, so an exporter that needs its input twice must keep what it read. The
// reference is an export from an ordinary file, and each way in has to give the same bytes.
TEST(ExportFailureTest, PipesFifosAndStandardInputGiveTheBytesOfTheFile) {
  for (const char* shape : SHAPES) {
    for (const char* format : FORMATS) {
      for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--no-camera"}}) {
        // --no-camera is tried with .pov alone, which makes six runs a shape: five formats without
        // options and .pov once more with it.
        if (!options.empty() && std::string(format) != ".pov") continue;
        SCOPED_TRACE(std::string(shape) + " " + format + " " + (options.empty() ? "" : options[0]));
        const std::string output = std::string("out") + format;
        const std::string expected = exported(shape, output, options);
        for (const char* input : {"-", "/dev/stdin"}) {
          scratch_dir dir;
          std::vector<std::string> arguments = options;
          // This run starts in the test's own directory, so the output goes by its full path; the
          // golden bytes arrive on standard input.
          arguments.insert(arguments.end(), {input, dir.file(output)});
          const process_result piped = run_process(EXPORT_BIN, arguments, ".", golden(shape));
          EXPECT_EQ(piped.status, 0) << input << ": " << piped.err;
          EXPECT_EQ(read_file(dir.file(output)), expected) << input;
        }
        scratch_dir dir;
        held_fifo fifo(dir, "in.vo", golden(shape));
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"in.vo", output});
        const pid_t child = start_export(dir, arguments);
        fifo.start();
        fifo.finish();
        EXPECT_EQ(status_of(child), 0) << read_file(dir.file("said"));
        EXPECT_EQ(read_file(dir.file(output)), expected) << "FIFO";
      }
    }
  }
}

TEST(ExportFailureTest, WithoutATemporaryFileAFileIsReadAgainAndAPipeIsRefused) {
  for (const char* format : {".obj", ".glb", ".ply"}) {
    SCOPED_TRACE(format);
    const std::string output = std::string("out") + format;
    const std::string expected = exported("spheres_smooth_4x4.vo", output);
    // With TMPDIR naming a directory that does not exist, no scratch file can be made. That leaves
    // a second reading of the input, which a file allows and a pipe does not.
    const auto nowhere = [] { setenv("TMPDIR", "/nonexistent/scratch", 1); };
    scratch_dir dir;
    write_file(dir.file("in.vo"), golden("spheres_smooth_4x4.vo"));
    EXPECT_EQ(run_export_in(dir, {"in.vo", output}, nowhere), 0) << read_file(dir.file("said"));
    EXPECT_EQ(read_file(dir.file(output)), expected);

    scratch_dir piped;
    held_fifo fifo(piped, "in.vo", golden("spheres_smooth_4x4.vo"));
    const pid_t child = start_export(piped, {"in.vo", output}, nowhere);
    fifo.start();
    fifo.finish();
    EXPECT_EQ(status_of(child), 1);
    EXPECT_EQ(read_file(piped.file("said")),
              "orbiform-export: cannot write " + output +
                  ": the solids of an input read once could not be kept for writing "
                  "(/nonexistent/scratch: No such file or directory)\n");
    EXPECT_FALSE(std::filesystem::exists(piped.file(output)));
    EXPECT_EQ(partials(piped), std::vector<std::string>());
  }
}

// The number after label in a file of /proc, or -1.
long long proc_number(const std::string& path, const std::string& label) {
  // atoll skips blanks and stops at the first character that is no digit, so "rchar: 4096" with
  // the label "rchar: " gives 4096. A missing label gives -1, which is below any count, so a
  // caller that polls just tries again.
  const std::string text = read_file(path);
  const size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

TEST(ExportFailureTest, AnInputRewrittenBetweenItsTwoReadingsIsRefusedAndNothingIsWritten) {
  if (cross_built()) GTEST_SKIP() << "the emulator's reads are not the exporter's";
  if (!std::filesystem::exists("/proc/self/fdinfo")) GTEST_SKIP() << "no /proc to follow the reading in";
  // A million spheres make the first reading long enough to be caught in the middle. The totals at
  // the end agree with the count, so the moved sphere is the one thing for the exporter to object
  // to.
  std::string many = "\n/*\n*/\n";
  const int count = 1000000;
  for (int i = 0; i < count; ++i) many += "sphere { center " + std::to_string(i) + " 0 0 radius 1 }\n";
  many += "\n// TOTAL # SPHERES  = " + std::to_string(count) + "\n// TOTAL # CONES OR POLYGONS = 0";
  const long long size = (long long)many.size();
  scratch_dir dir;
  write_file(dir.file("in.vo"), many);
  // Without a temporary file, the input is read twice: stopped halfway through
  // its first reading, it gets a first sphere moved, which that reading has
  // passed, in bytes of the same count.
  const pid_t child = start_export(dir, {"--resolution=3", "in.vo", "out.ply"},
                                   [] { setenv("TMPDIR", "/nonexistent/scratch", 1); });
  // Its reads, the exporter's counted as they are made (the input's first
  // bytes, its totals at its end, the rest from its start).
  const std::string io = "/proc/" + std::to_string(child) + "/io";
  long long read_before = 0;
  // Polls without sleeping, as a pause could miss the first reading altogether. The bound on the
  // number of tries ends the loop even if the count never passes half the size.
  for (int i = 0; i < 5000000 && read_before <= size / 2; ++i) read_before = proc_number(io, "rchar: ");
  kill(child, SIGSTOP);
  // Read once more, because the exporter kept reading between the last poll and the stop; the two
  // assertions below judge this later figure.
  const long long read_so_far = proc_number(io, "rchar: ");
  const int fd = open(dir.file("in.vo").c_str(), O_WRONLY);
  // "center " has seven characters, so the write lands on the digit after it and "center 0 0 0"
  // becomes "center 9 0 0". The file keeps its size, so its length does not give the change away.
  EXPECT_EQ(pwrite(fd, "9", 1, long(many.find("center 0 ") + 7)), 1);
  close(fd);
  kill(child, SIGCONT);
  const int status = status_of(child);
  // Checked after the child has been continued and reaped, so that a missed moment fails the test
  // without leaving a stopped process behind.
  ASSERT_GT(read_so_far, size / 2) << "the first reading was not seen halfway";
  ASSERT_LT(read_so_far, size) << "stopped in the second reading, not the first";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(dir.file("said")), "orbiform-export: in.vo changed while it was read\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.ply")));
  EXPECT_EQ(partials(dir), std::vector<std::string>());
}

// What a file's totals tell beforehand costs no memory that its bytes through a
// FIFO do without: under an address-space limit that the FIFO's export fits,
// the file's fits too, and merges the same.
TEST(ExportFailureTest, AFileFitsTheMemoryItsBytesThroughAFifoFit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here allows";
#endif
  if (cross_built()) GTEST_SKIP() << "the limits would hold the emulator, not the exporter";
  scratch_dir dir;
  // A sphere of 1000 by 1000 divisions. The tool leaves it in dir as sphere.vo, which the first
  // round exports as a file; the second sends the same bytes through the FIFO.
  const tool_result made = run_tool_in(dir, "s1000\n1000\n0.5\n100\n0 0 0\nS");
  ASSERT_EQ(made.status, 0);
  const auto limit = [] {
    const rlimit space{150u << 20, 150u << 20};
    setrlimit(RLIMIT_AS, &space);
    // Each thread's own malloc arena reserves 64 MiB of address space, which
    // threads take in an order a loaded machine changes: one arena for all, so
    // that the limit holds what the export allocates, not where.
    setenv("MALLOC_ARENA_MAX", "1", 1);
  };
  std::string said[2];
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "file");
    const std::string input = fifo ? "in.fifo" : "sphere.vo";
    // The file round makes a FIFO too, under a name that nothing opens; it is never started, so
    // its destructor has nothing to do.
    held_fifo held(dir, fifo ? "in.fifo" : "unused.fifo", made.file);
    const pid_t child = start_export(dir, {"--resolution=3", input, "out.ply"}, limit);
    if (fifo) {
      held.start();
      held.finish();
    }
    EXPECT_EQ(status_of(child), 0);
    // The bool serves as the index: 0 for the file, 1 for the FIFO.
    said[fifo] = read_file(dir.file("said"));
  }
  // These two checks read the file's summary alone: duplicates were merged, and within the merge
  // memory. The comparison after them extends both to the FIFO, and would mean little if neither
  // run had merged anything.
  EXPECT_NE(said[0].find("duplicates merged"), std::string::npos) << said[0];
  EXPECT_EQ(said[0].find("past the merge memory"), std::string::npos) << said[0];
  EXPECT_EQ(said[0], said[1]);
}

TEST(ExportFailureTest, OutOfMemoryOrThreadsEndsWithAMessageAndNothingLeft) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here allows";
#endif
  if (cross_built()) GTEST_SKIP() << "the limits would hold the emulator, not the exporter";
  struct limit_case {
    const char* what;
    // Both in bytes: 200u << 20 is 200 MiB. The first row sets the stack above the address space,
    // the second sets 8 MiB of stack under 64 MiB of space, so that there the allocations run out
    // and not the threads.
    rlim_t address_space, stack;
    std::vector<std::string> options;
    std::string message;
  };
  // Each thread's stack is as large as the stack limit: a limit of address
  // space below it leaves no room for the meshing thread.
  const limit_case cases[] = {
      {"threads",
       200u << 20,
       400u << 20,
       {},
       "orbiform-export: cannot start a thread: Resource temporarily unavailable\n"},
      {"memory",
       64u << 20,
       8u << 20,
       {"--merge-memory=100000", "--resolution=3"},
       "orbiform-export: out of memory\n"},
  };
  // Many distinct spheres, so that the duplicate table of the counting pass
  // grows past the limit before anything is written.
  std::string many = "\n/*\n*/\n";
  // Room for the whole text at once: the longest lines have 39 characters, and 1,500,000 of them
  // come to 58.5 million at most, so the string does not have to grow and be copied.
  many.reserve(60000000);
  const int count = 1500000;
  for (int i = 0; i < count; ++i) many += "sphere { center " + std::to_string(i) + " 0 0 radius 1 }\n";
  many += "\n// TOTAL # SPHERES  = " + std::to_string(count) + "\n// TOTAL # CONES OR POLYGONS = 0";
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    write_file(dir.file("in.vo"), many);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"in.vo", "out.ply"});
    // The limits are set in the child just before the exporter starts, so the test process, which
    // holds this large input, is not bound by them.
    const int status = run_export_in(dir, arguments, [&] {
      const rlimit stack{c.stack, c.stack}, space{c.address_space, c.address_space};
      setrlimit(RLIMIT_STACK, &stack);
      setrlimit(RLIMIT_AS, &space);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(dir.file("said")), c.message);
    // Both failures must come before the output appears: neither the final name nor a temporary
    // file may be left.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.ply")));
    EXPECT_EQ(partials(dir), std::vector<std::string>());
  }
}

}  // namespace
