// The catalogue files of a run read on several threads, each file into a
// FileTally of its own, and handed to the caller in command-line order.
#ifndef TOTALIZER_LOADING_LOAD_ORDER_H_
#define TOTALIZER_LOADING_LOAD_ORDER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "totalizer/loading/file_tally.h"

// The largest --jobs, and the most threads the default ever takes.
constexpr int MOST_JOBS = 256;
constexpr int MOST_DEFAULT_JOBS = 8;

// The threads a run of file_count files takes without --jobs: the
// processors the process may use (its affinity, and the cgroup's CPU quota
// where one is set), at most MOST_DEFAULT_JOBS, and 1 for one file.
int default_jobs(std::size_t file_count);

// Loads the files names (each given as its name with the default extension)
// with load_file_tally on jobs threads: the calling thread and up to
// jobs - 1 more, never more in all than the processors the process may use
// (a thread that cannot be started or whose memory cannot be had means
// fewer, and so does a limit of open files too low for them all; jobs 1
// starts none). Calls take on the calling thread
// with each file's tally in the order of names, each once that file and every one before it is
// loaded; a file is read only while fewer than a few files per thread are
// waiting to be taken, so that memory stays bounded. When take returns
// false the other threads stop at their next block and no later file is
// given. Returns when every thread has ended; an exception of take passes
// through, after that.
void load_files_in_order(const std::vector<std::string>& names, int jobs,
                         const std::function<bool(FileTally&)>& take);

#endif  // TOTALIZER_LOADING_LOAD_ORDER_H_
