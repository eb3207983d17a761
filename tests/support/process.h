// Runs a program as a child process for whole-program tests: its arguments,
// working directory, environment and standard input are set by the test, and
// its standard output, standard error and exit status come back as bytes.
// For the fault tests the child can also be started in a hostile setting:
// standard streams closed, full or broken, a file size limit, few
// descriptors, a session of its own, or a wrapper (a tracer) in front.
#ifndef TESTS_SUPPORT_PROCESS_H_
#define TESTS_SUPPORT_PROCESS_H_

#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Where the child's standard output goes.
enum class StdoutMode {
  CAPTURE,      // a pipe read into ProcessResult::out
  CLOSED,       // descriptor 1 not open at all
  FULL,         // /dev/full: every write fails with ENOSPC
  BROKEN_PIPE,  // a pipe nobody reads: the first write gets EPIPE (or SIGPIPE)
};

struct ProcessOptions {
  std::vector<std::string> args;  // argv[1..]; argv[0] is the program path
  std::string working_dir;        // empty: the test's current directory
  std::string stdin_file = "/dev/null";
  std::optional<std::string>
      stdin_bytes;            // all of standard input, then its end (wins over stdin_file)
  bool stdin_closed = false;  // descriptor 0 not open at all (wins over both)
  StdoutMode stdout_mode = StdoutMode::CAPTURE;
  std::vector<std::string> env;  // "NAME=value" set on top of the test's environment
  bool merge_stderr = false;     // stderr to wherever stdout goes, as 2>&1
  int timeout_seconds = 60;      // then the child is killed (a hang, not a timing)
  int max_open_files = 0;        // RLIMIT_NOFILE of the child; 0 leaves it
  long file_size_limit = -1;     // RLIMIT_FSIZE in bytes; -1 leaves it
  bool ignore_xfsz = true;       // with file_size_limit: SIGXFSZ ignored, else default (kills)
  std::vector<std::string>
      prefix;                // a wrapper (e.g. strace and its options) run with program after it
  bool new_session = false;  // setsid(): no controlling terminal
  int as_uid = -1;           // drop to this uid and the same gid before exec; -1 stays
};

struct ProcessResult {
  int exit_status = -1;  // 0..255, or -1 when the child did not exit normally
  int signal = 0;        // the signal that ended it, else 0
  bool timed_out = false;
  std::string out;  // standard output with StdoutMode::CAPTURE (and stderr with merge_stderr)
  std::string err;
};

// Runs program and waits for it. The child starts with every signal at its
// default disposition (apart from SIGXFSZ as asked) and none blocked. Never
// throws; a failure to start shows as exit status 127 with the reason on err.
ProcessResult run_process(const std::string& program, const ProcessOptions& options);

// A run with no controlling terminal (a session of its own, so that nothing
// is drawn on the tester's) and all of standard input given as bytes, none
// unless set: how the fault and setup tests start the programs.
struct DetachedRun : ProcessOptions {
  DetachedRun();
  std::string program;
};

ProcessResult run_detached(const DetachedRun& run);

// Whether /usr/bin/strace can trace a child here (installed, and ptrace
// allowed), for the tests that run a program under it.
bool strace_works();

}  // namespace test_support

#endif  // TESTS_SUPPORT_PROCESS_H_
