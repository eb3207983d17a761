// The threads that read catalogue files beside the calling thread: started
// all before any of them works, each on a processor of its own to begin
// with, on small stacks and sharing one allocator arena, and joined at the
// end. What each thread does is the caller's.
#ifndef TOTALIZER_LOADING_LOAD_THREADS_H_
#define TOTALIZER_LOADING_LOAD_THREADS_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/process/thread_places.h"

class LoadThreads {
 public:
  // The stack of a loading thread: a few KiB are used. At this size the C
  // library keeps the stacks of all the default threads for reuse instead
  // of giving some back, each with a pause of every other processor, as
  // the threads are joined.
  static constexpr std::size_t STACK_SIZE = std::size_t{1} << 20;

  LoadThreads() = default;
  LoadThreads(const LoadThreads&) = delete;
  LoadThreads& operator=(const LoadThreads&) = delete;
  // Joins every thread started (REQUIRES: their work returns by then).
  ~LoadThreads() { join(); }

  // Starts up to count threads, thread i running work(i) once all of them
  // have been started: a thread that cannot be started means fewer.
  // Returns how many run. Every change of the address space (a thread's
  // stack, a buffer, an allocator's arena) makes the threads that are
  // reading wait until it is done, as the page faults of their reading
  // need it unchanged: so the threads are all started before any of them
  // works, and one allocator arena serves every thread (a thread's own arena
  // would be made as it ends, while the others still read). Left to itself
  // the system may queue a new thread behind the calling one, on its
  // processor, and keep it there while others stand idle: so each starts on
  // a processor of its own, and the system may move it from then on.
  // REQUIRES: called once.
  std::size_t start(std::size_t count, std::function<void(std::size_t)> work);

  // Waits for every thread started to return from its work.
  void join();

 private:
  void run(std::size_t thread);

  std::function<void(std::size_t)> work_;  // what every thread runs; kept until they are joined
  std::vector<std::thread> threads_;
  std::optional<platform::ThreadPlaces> places_;
  std::mutex mutex_;
  std::condition_variable started_;
  bool starting_ = false;  // threads are being started: none works yet
};

#endif  // TOTALIZER_LOADING_LOAD_THREADS_H_
