// Runs a program as a child process for whole-program tests: its arguments,
// working directory, environment and standard input are set by the test, and
// its standard output, standard error and exit status come back as bytes.
#ifndef TESTS_SUPPORT_PROCESS_H_
#define TESTS_SUPPORT_PROCESS_H_

#include <string>
#include <vector>

namespace test_support {

struct ProcessOptions {
  std::vector<std::string> args;  // argv[1..]; argv[0] is the program path
  std::string working_dir;        // empty: the test's current directory
  std::string stdin_file = "/dev/null";
  std::vector<std::string> env;   // "NAME=value" set on top of the test's environment
  bool merge_stderr = false;      // stderr into the same pipe as stdout, as 2>&1
  int timeout_seconds = 60;       // then the child is killed (a hang, not a timing)
  int max_open_files = 0;         // RLIMIT_NOFILE of the child; 0 leaves it
};

struct ProcessResult {
  int exit_status = -1;  // 0..255, or -1 when the child did not exit normally
  int signal = 0;        // the signal that ended it, else 0
  bool timed_out = false;
  std::string out;       // standard output (and standard error with merge_stderr)
  std::string err;
};

// Runs program and waits for it. Never throws; a failure to start shows as
// exit status 127 with the reason on err.
ProcessResult run_process(const std::string& program, const ProcessOptions& options);

}  // namespace test_support

#endif  // TESTS_SUPPORT_PROCESS_H_
