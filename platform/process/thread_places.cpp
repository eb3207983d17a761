#include "platform/process/thread_places.h"

#include <pthread.h>

namespace platform {

ThreadPlaces::ThreadPlaces() {
  CPU_ZERO(&affinity_);
  known_ = ::sched_getaffinity(0, sizeof affinity_, &affinity_) == 0;
  if (!known_) return;
  taken_ = ::sched_getcpu();
  left_ = CPU_COUNT(&affinity_) - (taken_ >= 0 && CPU_ISSET(taken_, &affinity_) ? 1 : 0);
}

bool ThreadPlaces::place(std::thread& thread) {
  if (!known_ || left_ <= 0) return false;
  while (next_ < CPU_SETSIZE && (!CPU_ISSET(next_, &affinity_) || next_ == taken_)) ++next_;
  if (next_ == CPU_SETSIZE) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(next_, &one);
  ++next_;
  --left_;
  return ::pthread_setaffinity_np(thread.native_handle(), sizeof one, &one) == 0;
}

void ThreadPlaces::release_calling_thread() const {
  if (known_) ::sched_setaffinity(0, sizeof affinity_, &affinity_);
}

}  // namespace platform
