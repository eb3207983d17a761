// Runs the setup binary as a child with no controlling terminal: standard
// input from bytes, standard output and error captured, in a directory of
// the test's choosing, optionally as an unprivileged user or with a file
// size limit.
#ifndef TESTS_SETUP_RUN_PROGRAM_H_
#define TESTS_SETUP_RUN_PROGRAM_H_

#include <string>
#include <vector>

struct ProgramRun {
  std::string program = SETUP_PATH;
  std::string working_dir;
  std::string input;           // all of standard input, then its end
  int as_uid = -1;             // drop to this uid and gid before exec (-1: stay)
  long file_size_limit = -1;   // RLIMIT_FSIZE in bytes, SIGXFSZ ignored (-1: none)
};

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

ProgramResult run_setup_program(const ProgramRun& run);

#endif  // TESTS_SETUP_RUN_PROGRAM_H_
