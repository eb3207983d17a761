#include "totalizer/loading/load_threads.h"

#include <malloc.h>

#include <system_error>
#include <utility>

#include "platform/process/thread_stack.h"

std::size_t LoadThreads::start(std::size_t count, std::function<void(std::size_t)> work) {
  if (count == 0) return 0;
  work_ = std::move(work);
#if defined(M_ARENA_MAX)
  ::mallopt(M_ARENA_MAX, 1);
#endif
  platform::limit_thread_stacks(STACK_SIZE);
  places_.emplace();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    starting_ = true;
  }
  try {
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      threads_.emplace_back([this, i] { run(i); });
      places_->place(threads_.back());
    }
  } catch (const std::system_error&) {
    // Fewer threads: the files they would have read are read by the others.
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    starting_ = false;
  }
  started_.notify_all();
  return threads_.size();
}

void LoadThreads::run(std::size_t thread) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    started_.wait(lock, [this] { return !starting_; });
  }
  // Placed to begin with; the system may move it from now on.
  places_->release_calling_thread();
  work_(thread);
}

void LoadThreads::join() {
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}
