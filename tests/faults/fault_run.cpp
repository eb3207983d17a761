#include "fault_run.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace faults {

const char SAVE_DEFAULTS[] = "\r\r\r\r\r\r\r\r\r\r\r\n\r\n\r\r\r\r\ry";

FaultResult run(const FaultRun& run) {
  test_support::ProcessOptions options;
  options.args = run.args;
  options.working_dir = run.working_dir;
  options.stdin_bytes = run.input;
  options.stdin_closed = run.stdin_closed;
  options.stdout_mode = run.out;
  options.file_size_limit = run.file_size_limit;
  options.ignore_xfsz = run.ignore_xfsz;
  options.max_open_files = run.max_open_files;
  options.prefix = run.prefix;
  options.env = run.env;
  options.new_session = true;  // no controlling terminal
  options.timeout_seconds = run.timeout_seconds;
  test_support::ProcessResult child = test_support::run_process(run.program, options);
  return {child.exit_status, child.signal, child.timed_out, std::move(child.out), std::move(child.err)};
}

bool strace_works() {
  static const bool works = [] {
    if (::access("/usr/bin/strace", X_OK) != 0) return false;
    FaultRun probe;
    probe.program = "/bin/true";
    probe.working_dir = "/";
    probe.prefix = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null"};
    FaultResult result = run(probe);
    return result.status == 0;
  }();
  return works;
}

}  // namespace faults
