// Python 3 for the tests that read a program's output with Python's own
// parsers (tests/support/*.py): where it is, and one run of a script.
#ifndef TESTS_SUPPORT_PYTHON_H_
#define TESTS_SUPPORT_PYTHON_H_

#include <string>
#include <vector>

#include "support/process.h"

namespace test_support {

// The python3 on PATH, or empty when there is none.
std::string python3();

// Runs python3 with script and arguments, input as all of standard input.
ProcessResult run_python(const std::string& script, const std::vector<std::string>& arguments,
                         const std::string& input);

}  // namespace test_support

#endif  // TESTS_SUPPORT_PYTHON_H_
