#include "platform/process/thread_places.h"

#include <pthread.h>

namespace platform {

ThreadPlaces::ThreadPlaces() {
  CPU_ZERO(&affinity_);
  known_ = ::sched_getaffinity(0, sizeof affinity_, &affinity_) == 0;
  if (!known_) return;
  taken_ = ::sched_getcpu();
  const bool caller_within = taken_ >= 0 && taken_ < CPU_SETSIZE && CPU_ISSET(taken_, &affinity_);
  left_ = CPU_COUNT(&affinity_) - (caller_within ? 1 : 0);
  next_ = caller_within ? (taken_ + 1) % CPU_SETSIZE : 0;
}

bool ThreadPlaces::place(std::thread& thread) {
  if (left_ <= 0) return false;  // none when the affinity is not known
  // The processors after the caller's first, round to those before it: two
  // programs started on different processors begin on different ones.
  while (!CPU_ISSET(next_, &affinity_) || next_ == taken_) next_ = (next_ + 1) % CPU_SETSIZE;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(next_, &one);
  next_ = (next_ + 1) % CPU_SETSIZE;
  --left_;
  return ::pthread_setaffinity_np(thread.native_handle(), sizeof one, &one) == 0;
}

void ThreadPlaces::release_calling_thread() const {
  if (known_) ::sched_setaffinity(0, sizeof affinity_, &affinity_);
}

}  // namespace platform
