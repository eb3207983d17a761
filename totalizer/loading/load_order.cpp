#include "totalizer/loading/load_order.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "platform/process/processors.h"
#include "platform/process/run_limits.h"
#include "totalizer/loading/load_threads.h"

namespace {

// The descriptors the program keeps for itself: the standard streams, the
// terminal and its own.
constexpr rlim_t DESCRIPTORS_KEPT = 16;

// The threads the descriptors allow: each holds a file and at times a
// directory open, and the program keeps a few of its own; the process's
// limit of open files is not to be met for the sake of speed.
int threads_for_descriptors(int jobs) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return jobs;
  const rlim_t allowed =
      limit.rlim_cur > DESCRIPTORS_KEPT ? (limit.rlim_cur - DESCRIPTORS_KEPT) / 2 : 1;
  return static_cast<int>(std::clamp<rlim_t>(allowed, 1, static_cast<rlim_t>(jobs)));
}

// The files, the tallies on their way and the threads that make them. A
// file's tally has a slot of its own (file i: slot i % slots_.size()) from
// the time a thread takes the file to the time the caller has taken its
// tally; no thread takes a file whose slot is still in use.
class LoadQueue {
 public:
  static constexpr std::size_t SLOTS_A_THREAD = 4;
  LoadQueue(const std::vector<std::string>& names, int jobs)
      : names_(names), slots_(std::min<std::size_t>(names.size(), slots_for(jobs))) {
    for (const std::string& name : names_) longest_name_ = std::max(longest_name_, name.size());
    // The tallies' room is made here, on the calling thread, before any
    // other starts: a loading thread that allocated it would grow and trim
    // its own heap, and every such change of the address space stops the
    // other threads' processors for a moment. Room that cannot be had now
    // is made when needed, as before; so is that of the slots past those of
    // the default threads, which would cost more memory than time. The
    // calling thread alone needs none of it made first: its files make
    // what they need, no more.
    if (jobs <= 1 || names.size() <= 1) return;
    platform::run_limits::AllocationMayFail may_fail;
    try {
      const std::size_t prepared = std::min(slots_.size(), SLOTS_A_THREAD * MOST_DEFAULT_JOBS);
      for (std::size_t i = 0; i < prepared; ++i) {
        if (!platform::run_limits::address_space_for(CALLER_ROOM)) break;
        Slot& slot = slots_[i];
        slot.tally.name.reserve(longest_name_);
        slot.tally.months.record_cells.reserve(MOST_RECORDS);
        slot.tally.months.cells.reserve(CELLS_AT_FIRST);
      }
    } catch (const std::bad_alloc&) {
    }
    try {
      prepare(own_loader_);
    } catch (const std::bad_alloc&) {
    }
  }

  ~LoadQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    stop_flag_.store(true, std::memory_order_relaxed);
    claimable_.notify_all();
    threads_.join();
  }

  // Starts up to count threads beside the calling one (LoadThreads), each
  // with buffers of its own made first: a thread whose buffers cannot be
  // had is not started, and what a started thread allocates as it reads may
  // fail too, which makes that file one for the calling thread alone.
  void start_threads(int count) {
    if (count <= 0) return;
    {
      platform::run_limits::AllocationMayFail may_fail;
      try {
        loaders_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
          // A thread is started only while its stack and buffers leave the
          // calling thread room to go on with: where the address space is
          // limited, fewer threads, not the memory message.
          if (!platform::run_limits::address_space_for(LoadThreads::STACK_SIZE + CALLER_ROOM))
            break;
          auto loader = std::make_unique<Loader>();
          prepare(*loader);
          loaders_.push_back(std::move(loader));
        }
      } catch (const std::bad_alloc&) {
      }
    }
    // Counted before they start: a file may be taken beside them at once.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      helpers_ = loaders_.size();
    }
    const std::size_t started = threads_.start(loaders_.size(), [this](std::size_t thread) {
      platform::run_limits::AllocationMayFail may_fail;
      work(*loaders_[thread]);
    });
    std::lock_guard<std::mutex> lock(mutex_);
    helpers_ = started;
    claimable_.notify_all();
  }

  void take_in_order(const std::function<bool(FileTally&)>& take) {
    Loader& loader = own_loader_;
    for (std::size_t next = 0; next < names_.size(); ++next) {
      Slot& slot = slots_[next % slots_.size()];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // While its file is not loaded, the calling thread loads what it may.
        while (slot.state != Slot::READY) {
          if (can_claim()) {
            load_claimed(lock, loader);
          } else {
            wait_for_load(lock);
          }
        }
        if (slot.beside_others && slot.tally.failure &&
            *slot.tally.failure != FailKind::WRONG_REVISION) {
          // A file that could not be opened or read, or memory that ran
          // out, may be down to the other threads (their descriptors, their
          // memory): from here on the files are read one at a time, and
          // this one again once the others are done.
          alone_ = true;
          claimable_.notify_all();
          while (loading_ > 0) wait_for_load(lock);
          lock.unlock();
          slot.tally.name = names_[next];
          load_file_tally(slot.tally, loader.file, loader.month_index, stop_flag_);
        }
      }
      const bool go_on = take(slot.tally);
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = Slot::FREE;
      ++taken_;
      if (!go_on) {
        stop_ = true;
        stop_flag_.store(true, std::memory_order_relaxed);
        claimable_.notify_all();
        return;
      }
      // Threads waiting for room are woken once half the slots are free,
      // not at every file: a wake-up costs more than a small file.
      if (waiting_threads_ > 0 && claimed_ - taken_ <= slots_.size() / 2) claimable_.notify_all();
    }
  }

 private:
  struct Slot {
    enum State { FREE, LOADING, READY };
    State state = FREE;
    bool beside_others = false;  // loaded while another thread could load
    FileTally tally;
  };
  // What a thread loads with, kept from file to file.
  struct Loader {
    platform::CatalogueFile file;
    MonthIndex month_index;
  };
  static constexpr std::size_t MOST_RECORDS = 32768;  // a file's records, at most
  // What the calling thread is left beside each thread started, at least.
  static constexpr std::size_t CALLER_ROOM = std::size_t{2} << 20;
  static constexpr std::size_t CELLS_AT_FIRST = 1024;  // some 80 years of months
  // The calling thread alone takes each tally as soon as it has loaded it,
  // so one slot serves it; the others' first use would only fault their
  // pages in.
  static std::size_t slots_for(int jobs) {
    return jobs == 1 ? 1 : SLOTS_A_THREAD * static_cast<std::size_t>(jobs);
  }

  void prepare(Loader& loader) const {
    loader.file.prepare(longest_name_);
    loader.month_index.reserve(MonthIndex::MANY_MONTHS);
  }

  // REQUIRES: mutex_ held.
  bool can_claim() const {
    return !stop_ && claimed_ < names_.size() && claimed_ < taken_ + slots_.size();
  }
  // The same for a thread started here: not once the files are read one at
  // a time.
  bool can_claim_beside() const { return !alone_ && can_claim(); }

  // Takes the next file and loads it with mutex_ released (lock held
  // before and after). REQUIRES: can_claim().
  void load_claimed(std::unique_lock<std::mutex>& lock, Loader& loader) {
    const std::size_t index = claimed_++;
    Slot& slot = slots_[index % slots_.size()];
    slot.state = Slot::LOADING;
    slot.beside_others = !alone_ && helpers_ > 0;
    ++loading_;
    lock.unlock();
    try {
      slot.tally.name = names_[index];
      load_file_tally(slot.tally, loader.file, loader.month_index, stop_flag_);
    } catch (const std::bad_alloc&) {
      // Only where the allocation may fail (a thread beside the caller's):
      // the file is read again, by the calling thread alone.
      slot.tally.failure = FailKind::NO_MEMORY;
    }
    lock.lock();
    --loading_;
    slot.state = Slot::READY;
    if (caller_waiting_) ready_.notify_one();  // the calling thread alone waits for loads
  }

  void work(Loader& loader) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stop_ || alone_) return;
      if (can_claim_beside()) {
        load_claimed(lock, loader);
      } else if (claimed_ == names_.size()) {
        return;
      } else {
        wait_for_claimable(lock);
      }
    }
  }

  // A started thread's wait for a file to take. REQUIRES: lock held.
  void wait_for_claimable(std::unique_lock<std::mutex>& lock) {
    ++waiting_threads_;
    claimable_.wait(lock);
    --waiting_threads_;
  }

  // The calling thread's wait for a load to end. REQUIRES: lock held.
  void wait_for_load(std::unique_lock<std::mutex>& lock) {
    caller_waiting_ = true;
    ready_.wait(lock);
    caller_waiting_ = false;
  }

  const std::vector<std::string>& names_;
  std::vector<Slot> slots_;
  std::size_t longest_name_ = 0;
  // The calling thread's loader, and one for each thread started: they
  // outlive the threads.
  Loader own_loader_;
  std::vector<std::unique_ptr<Loader>> loaders_;
  LoadThreads threads_;
  std::mutex mutex_;
  std::condition_variable ready_;      // a load is done: the calling thread waits for it
  std::condition_variable claimable_;  // a file may be taken: the started threads wait for it
  std::size_t claimed_ = 0;            // files taken by a thread
  std::size_t taken_ = 0;              // tallies taken by the caller
  std::size_t loading_ = 0;            // files being loaded
  std::size_t helpers_ = 0;            // threads started beside the calling one
  std::size_t waiting_threads_ = 0;    // started threads waiting for claimable_
  bool caller_waiting_ = false;        // the calling thread waits for ready_
  bool stop_ = false;
  bool alone_ = false;                  // the calling thread alone reads the files left
  std::atomic<bool> stop_flag_{false};  // stop_, for the loads to look at between blocks
};

}  // namespace

int default_jobs(std::size_t file_count) {
  if (file_count <= 1) return 1;
  return std::clamp(platform::processors::usable(), 1, MOST_DEFAULT_JOBS);
}

void load_files_in_order(const std::vector<std::string>& names, int jobs,
                         const std::function<bool(FileTally&)>& take) {
  if (names.empty()) return;
  jobs = std::clamp(jobs, 1, MOST_JOBS);
  // More threads than processors to run them would only hold memory.
  if (jobs > 1) {
    jobs = std::min(jobs, std::max(platform::processors::usable(), 1));
    jobs = threads_for_descriptors(jobs);
  }
  LoadQueue queue(names, jobs);
  queue.start_threads(std::min<int>(jobs, static_cast<int>(names.size())) - 1);
  queue.take_in_order(take);
}
