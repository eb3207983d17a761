/*
 * Maps a ProgramRun to process options, waits for the child and folds its end into one status: a
 * child killed by signal 9 gives 137, a normal exit its own code.
 */
#include "run_program.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "support/process.h"

ProgramResult run_setup_program(const ProgramRun& run) {
  test_support::ProcessOptions options;
  options.working_dir = run.working_dir;
  options.stdin_bytes = run.input;
  options.new_session = true;  // no controlling terminal
  options.as_uid = run.as_uid;
  options.file_size_limit = run.file_size_limit;
  test_support::ProcessResult child = test_support::run_process(run.program, options);
  return {child.signal != 0 ? 128 + child.signal : child.exit_status, std::move(child.out), std::move(child.err)};
}
