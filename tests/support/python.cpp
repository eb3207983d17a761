/*
 * Looks for an executable python3 along PATH and runs scripts with it through run_process,
 * searching anew for each run.
 */
#include "support/python.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace test_support {

std::string python3() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry in PATH gives "/python3" here, not the current directory as in a shell.
    std::string program = dir + "/python3";
    if (::access(program.c_str(), X_OK) == 0) return program;
  }
  return "";
}

ProcessResult run_python(const std::string& script, const std::vector<std::string>& arguments,
                         const std::string& input) {
  ProcessOptions options;
  options.args = {script};
  options.args.insert(options.args.end(), arguments.begin(), arguments.end());
  options.stdin_bytes = input;
  return run_process(python3(), options);
}

}  // namespace test_support
