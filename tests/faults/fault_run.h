// What the fault tests share beside test_support::run_detached (which starts
// tqvtotal or setup in a hostile environment: a file size limit with SIGXFSZ
// ignored or left to kill, standard streams closed, full or broken, few
// descriptors, or the whole run under a tracer that makes one system call
// fail): the keys that save setup's defaults, and whether strace may trace.
#ifndef TESTS_FAULTS_FAULT_RUN_H_
#define TESTS_FAULTS_FAULT_RUN_H_

#include <string>

#include "support/process.h"

namespace faults {

using Out = test_support::StdoutMode;


// The keys that save every default in setup (RET, and Y at the last question).
extern const char SAVE_DEFAULTS[];

// Whether strace can trace a child here (installed, and ptrace allowed).
bool strace_works();

}  // namespace faults

#endif  // TESTS_FAULTS_FAULT_RUN_H_
