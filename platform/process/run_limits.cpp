#include "platform/process/run_limits.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace platform::run_limits {
namespace {

// Set aside at load time and freed when memory runs out, so that the report
// (which converts and writes its message, and ends the run through exit)
// finds room for the little it allocates.
constexpr std::size_t RESERVE_BYTES = 64 * 1024;
void* volatile reserve = nullptr;

void (*volatile program_report)() = nullptr;
const char* volatile last_resort_bytes = nullptr;
volatile std::size_t last_resort_size = 0;
volatile int reporting = 0;

[[noreturn]] void end_with_last_resort() {
  if (const char* bytes = last_resort_bytes) {
    std::size_t left = last_resort_size;
    while (left > 0) {
      ssize_t written = ::write(STDERR_FILENO, bytes, left);
      if (written <= 0) break;
      bytes += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  ::_exit(255);
}

// The new-handler: an allocation that fails never throws. Throwing would
// need memory of its own for the exception, and where even the runtime's
// emergency pool could not be set up (little memory from the start) the
// throw ends the run in std::terminate.
void on_no_memory() {
  if (reporting || program_report == nullptr) end_with_last_resort();
  reporting = 1;
  std::free(reserve);
  reserve = nullptr;
  program_report();
  end_with_last_resort();  // a report returns only by mistake
}

// At load time, before any constructor of the program runs.
__attribute__((constructor(101))) void prepare() {
  std::set_new_handler(on_no_memory);
  reserve = std::malloc(RESERVE_BYTES);
  // A file-size limit shows as EFBIG from the write that reaches it.
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

void set_report(void (*report)(), std::string_view last_resort) {
  last_resort_bytes = last_resort.data();
  last_resort_size = last_resort.size();
  program_report = report;
  std::set_new_handler(on_no_memory);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform::run_limits
