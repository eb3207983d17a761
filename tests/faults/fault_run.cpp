/*
 * Holds the keystrokes of a default save and the probe for a usable strace.
 */
#include "fault_run.h"

#include <unistd.h>


namespace faults {

const char SAVE_DEFAULTS[] = "\r\r\r\r\r\r\r\r\r\r\r\n\r\n\r\r\r\r\ry";

bool strace_works() {
  // Traces /bin/true at the first call only; later calls return the stored answer.
  static const bool works = [] {
    if (::access("/usr/bin/strace", X_OK) != 0) return false;
    test_support::DetachedRun probe;
    probe.program = "/bin/true";
    probe.working_dir = "/";
    probe.prefix = {"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null"};
    return test_support::run_detached(probe).exit_status == 0;
  }();
  return works;
}

}  // namespace faults
