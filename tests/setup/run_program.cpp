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

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "setup_test.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> dir_entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
