// The stack of the threads the program starts. The C library gives each
// thread the size of the process's stack limit (8 MiB as a rule), keeps the
// stacks of ended threads for new ones up to 40 MiB in all, and gives back
// the rest as each thread is joined: every such unmapping stops the other
// threads' processors to flush their address translations.
#ifndef PLATFORM_PROCESS_THREAD_STACK_H_
#define PLATFORM_PROCESS_THREAD_STACK_H_

#include <cstddef>

namespace platform {

// Threads started from now on (std::thread included) get stacks of at most
// most bytes, a smaller size they would get anyway staying as it is. A
// setting of the whole process. False when the system refuses it.
bool limit_thread_stacks(std::size_t most);

}  // namespace platform

#endif  // PLATFORM_PROCESS_THREAD_STACK_H_
