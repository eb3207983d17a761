#include <new>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "totalizer/driver.h"

// The start-up expands the wildcards that the shell left, as the DOS
// start-up code did, before the driver sees the command line. Memory that
// runs out here (a huge directory, a huge command line) or anywhere later
// ends the run as the loader does: the memory message and 255.
int main(int argc, char** argv) {
  try {
    std::vector<std::string> typed;
    for (int i = 1; i < argc; ++i) typed.emplace_back(argv[i]);
    std::vector<std::string> arguments = platform::expand_wildcards(typed);
    std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "tqvtotal";
    std::vector<char*> expanded{program.data()};
    for (std::string& argument : arguments) expanded.push_back(argument.data());
    expanded.push_back(nullptr);
    return run_totalizer(static_cast<int>(expanded.size() - 1), expanded.data());
  } catch (const std::bad_alloc&) {
    fail(1);
  }
}
