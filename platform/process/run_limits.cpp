#include "platform/process/run_limits.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>

#include "platform/process/write_all.h"

namespace platform::run_limits {
namespace {

// Set aside at load time and freed when memory runs out, so that the report
// (which converts and writes its message, and ends the run through exit)
// finds room for the little it allocates.
constexpr std::size_t RESERVE_BYTES = 64 * 1024;
void* volatile reserve = nullptr;

// Set once, first thing in main, before any other thread starts.
std::function<void()> program_report;
const char* volatile last_resort_bytes = nullptr;
volatile std::size_t last_resort_size = 0;
// Set by the one thread that reports; the report of a run that loads on
// several threads runs once, on the thread whose allocation failed first.
std::atomic<bool> reporting{false};
thread_local bool reporting_here = false;
// Set while an AllocationMayFail lives on the thread.
thread_local bool allocation_may_fail = false;

[[noreturn]] void end_with_last_resort() {
  if (const char* bytes = last_resort_bytes)
    write_all(STDERR_FILENO, std::string_view(bytes, last_resort_size));
  ::_exit(255);
}

// The new-handler: an allocation that fails never throws. Throwing would
// need memory of its own for the exception, and where even the runtime's
// emergency pool could not be set up (little memory from the start) the
// throw ends the run in std::terminate.
// The report's own allocation that fails ends the run with the last resort;
// another thread's waits for the report to end the run, so that the message
// is written once and whole.
void on_no_memory() {
  if (allocation_may_fail) throw std::bad_alloc();
  if (reporting_here || !program_report) end_with_last_resort();
  if (reporting.exchange(true)) {
    for (;;) ::pause();
  }
  reporting_here = true;
  std::free(reserve);
  reserve = nullptr;
  program_report();
  end_with_last_resort();  // a report returns only by mistake
}

void (*volatile sent_file_size_handler)(int) = nullptr;

// SIGXFSZ: the write that passed the limit raised it (the kernel sends it as
// from the process itself) and returns EFBIG, which its writer reports, so
// the signal is let go; one sent from elsewhere ends the program.
void on_file_size_signal(int sig, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid()) return;
  if (void (*handler)(int) = sent_file_size_handler) {
    handler(sig);
    return;
  }
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
}

void catch_file_size_signal() {
  struct sigaction previous {};
  ::sigaction(SIGXFSZ, nullptr, &previous);
  if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_sigaction = on_file_size_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  ::sigaction(SIGXFSZ, &action, nullptr);
}

// At load time, before any constructor of the program runs.
__attribute__((constructor(101))) void prepare() {
  std::set_new_handler(on_no_memory);
  reserve = std::malloc(RESERVE_BYTES);
  catch_file_size_signal();
}

}  // namespace

bool address_space_for(std::size_t bytes) {
  void* room =
      ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  ::munmap(room, bytes);
  return true;
}

AllocationMayFail::AllocationMayFail() : before_(allocation_may_fail) {
  allocation_may_fail = true;
}

AllocationMayFail::~AllocationMayFail() { allocation_may_fail = before_; }

void set_report(std::function<void()> report, std::string_view last_resort) {
  last_resort_bytes = last_resort.data();
  last_resort_size = last_resort.size();
  program_report = std::move(report);
  std::set_new_handler(on_no_memory);
}

void set_sent_file_size_signal_handler(void (*handler)(int)) { sent_file_size_handler = handler; }

}  // namespace platform::run_limits
