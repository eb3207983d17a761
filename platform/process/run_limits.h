// How a run meets the system's limits on memory and on the size of a file.
// Memory that runs out, at whatever allocation and however early, ends the
// run through the program's own report (its memory message, status 255),
// never through an exception that itself finds no memory to be made in. A
// file-size limit (ulimit -f) makes a write fail with EFBIG, as a full disk
// makes it fail with ENOSPC, instead of killing the program with SIGXFSZ:
// every writer (a replaced file, standard output into a file) reports it as
// its own write failure.
//
// Both hold from before main: the handler for failed allocations and the
// ignored SIGXFSZ are set up when the program is loaded, with a reserve of
// memory set aside that is given back for the report to run in.
#ifndef PLATFORM_RUN_LIMITS_H_
#define PLATFORM_RUN_LIMITS_H_

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform::run_limits {

// The program's report of exhausted memory, run when an allocation fails
// (in normal context, the reserve given back first). It writes the memory
// message and ends the run; it never returns. Should the report itself run
// out of memory, last_resort (bytes as they are, kept by pointer: a literal)
// goes to standard error as it is and the run ends with 255 at once.
// Called first thing in main.
void set_report(std::function<void()> report, std::string_view last_resort);

// Whether bytes more of address space can be had now (the limit of the
// process's address space leaves room for them): mapped and given back at
// once, nothing touched.
bool address_space_for(std::size_t bytes);

// While one lives on a thread, an allocation of that thread that fails
// throws std::bad_alloc instead of running the report: for memory the run
// can do without, such as what a thread beside the calling one loads with
// (the caller then does the work itself). They nest.
class AllocationMayFail {
 public:
  AllocationMayFail();
  ~AllocationMayFail();
  AllocationMayFail(const AllocationMayFail&) = delete;
  AllocationMayFail& operator=(const AllocationMayFail&) = delete;

 private:
  bool before_;
};

// What a SIGXFSZ sent by another process runs (the terminal's handler of the
// signals that end the program); nullptr, the start, ends the program by
// the signal's default action. Ignored where the signal was ignored when the
// program started (nohup and the like): then none ends it.
void set_sent_file_size_signal_handler(void (*handler)(int));

}  // namespace platform::run_limits

#endif  // PLATFORM_RUN_LIMITS_H_
