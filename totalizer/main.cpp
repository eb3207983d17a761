#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "totalizer/driver.h"

// The start-up expands the wildcards that the shell left, as the DOS
// start-up code did, before the driver sees the command line.
int main(int argc, char** argv) {
  std::vector<std::string> typed;
  for (int i = 1; i < argc; ++i) typed.emplace_back(argv[i]);
  std::vector<std::string> arguments = platform::expand_wildcards(typed);
  std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "tqvtotal";
  std::vector<char*> expanded{program.data()};
  for (std::string& argument : arguments) expanded.push_back(argument.data());
  expanded.push_back(nullptr);
  return run_totalizer(static_cast<int>(expanded.size() - 1), expanded.data());
}
