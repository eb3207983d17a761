// Runs tqvtotal or setup as a child in a hostile environment for the fault
// tests: a file size limit with SIGXFSZ ignored or left to kill, standard
// streams closed, full or broken, few descriptors, or the whole run under a
// tracer that makes one system call fail. The child has no controlling
// terminal (a session of its own), so nothing is drawn on the tester's.
// Also: catalogue bytes, and the directory listing that shows a leftover
// temporary file.
#ifndef TESTS_FAULTS_FAULT_RUN_H_
#define TESTS_FAULTS_FAULT_RUN_H_

#include <string>
#include <vector>

#include "support/process.h"

namespace faults {

using Out = test_support::StdoutMode;

struct FaultRun {
  std::string program;
  std::vector<std::string> args;   // argv[1..]
  std::string working_dir;
  std::string input;               // all of standard input, then its end
  bool stdin_closed = false;       // no standard input at all (wins over input)
  Out out = Out::capture;
  long file_size_limit = -1;       // RLIMIT_FSIZE in bytes (-1: none)
  bool ignore_xfsz = true;         // with the limit: SIGXFSZ ignored, else default
  int max_open_files = 0;          // RLIMIT_NOFILE (0: as inherited)
  std::vector<std::string> prefix; // a wrapper (e.g. strace and its options) before program
  std::vector<std::string> env;    // "NAME=value" set on top of the test's environment
  int timeout_seconds = 30;        // then killed: a hang, never a timing
};

struct FaultResult {
  int status = -1;     // exit status 0..255, or -1 when ended by a signal
  int signal = 0;      // the signal that ended it
  bool timed_out = false;
  std::string out;     // standard output (with Out::capture)
  std::string err;
};

FaultResult run(const FaultRun& run);

// The keys that save every default in setup (RET, and Y at the last question).
extern const char SAVE_DEFAULTS[];

// Whether strace can trace a child here (installed, and ptrace allowed).
bool strace_works();

}  // namespace faults

#endif  // TESTS_FAULTS_FAULT_RUN_H_
