#include <new>
#include <string>
#include <vector>

#include "platform/files/dos_names.h"
#include "totalizer/command_line.h"
#include "totalizer/entry.h"
#include "totalizer/failure.h"

// The options are read as typed; then the start-up expands the wildcards
// that the shell left in the names, as the DOS start-up code did. Memory
// that runs out here (a huge directory, a huge command line) or anywhere
// later ends the run as the loader does: the memory message and 255 (an
// allocation that fails runs that report at once and throws nothing).
int main(int argc, char** argv) {
  set_memory_report();
  try {
    CommandLine line =
        parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    line.names = platform::expand_wildcards(line.names);
    return run_command_line(line);
  } catch (const std::bad_alloc&) {
    fail(FailKind::NO_MEMORY);
  }
}
