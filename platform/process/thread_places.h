// Where the threads of one piece of work run: each thread started for it on
// a processor of its own, none on the processor of the thread that starts
// them. Left to itself the system may queue a new thread on the processor
// of the thread that made it, behind that thread, and leave it there while
// other processors stand idle.
#ifndef PLATFORM_PROCESS_THREAD_PLACES_H_
#define PLATFORM_PROCESS_THREAD_PLACES_H_

#include <sched.h>

#include <thread>

namespace platform {

class ThreadPlaces {
 public:
  // The processors of the calling thread's affinity, as it is now; the
  // processor the calling thread runs on is not handed out.
  ThreadPlaces();

  // Puts thread on the next processor of the affinity that is nobody's yet
  // (those after the caller's first).
  // False when none is left, or the system refuses: the thread then runs
  // wherever the system puts it.
  bool place(std::thread& thread);

  // Lets the calling thread (one placed) run on every processor of the
  // affinity again: where it already runs, it stays while that processor
  // is free; where the processor gets busy, the system may move it.
  void release_calling_thread() const;

  // Processors not yet handed out.
  int left() const { return left_; }

 private:
  cpu_set_t affinity_;
  bool known_ = false;  // the affinity could be asked
  int next_ = 0;        // the processor to look at first
  int taken_ = -1;      // the calling thread's processor
  int left_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_PROCESS_THREAD_PLACES_H_
