// The processors this process may use: its affinity, and the CPU quota of
// its control group (version 2) where one is set.
#ifndef PLATFORM_PROCESS_PROCESSORS_H_
#define PLATFORM_PROCESS_PROCESSORS_H_

#include <string>
#include <string_view>

namespace platform::processors {

// The processors of the affinity, or those of the machine where it cannot
// be asked, no more than the quota allows; at least 1.
int usable();

// The path of the process's group in the text of /proc/self/cgroup (its
// line "0::PATH"); empty when there is none.
std::string group_path(std::string_view proc_self_cgroup);

// The processors a group's cpu.max allows ("QUOTA PERIOD" in microseconds),
// rounded up; 0 for "max" (no quota) or a text that is neither.
long quota(std::string_view cpu_max);

}  // namespace platform::processors

#endif  // PLATFORM_PROCESS_PROCESSORS_H_
