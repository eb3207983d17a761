/*
 * Checks on real threads that ThreadPlaces pins each placed thread to one processor and lifts the
 * pin on release, and that limit_thread_stacks lowers the stack size of later threads. In the
 * pinning tests a thread spins on a flag while the test places it from outside; once the flag is
 * raised it records its affinity, which the test reads only after join. The expected counts come
 * from the caller's own affinity mask, and tests that need more processors than it holds skip
 * themselves.
 */
#include "platform/process/thread_places.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/process/thread_stack.h"

namespace {

cpu_set_t affinity_of_caller() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// The processors of the set, in order.
std::vector<int> processors_of(const cpu_set_t& set) {
  std::vector<int> list;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) list.push_back(cpu);
  return list;
}

// Threads that wait until told, then report their affinity, release it
// when asked to, and report it again.
struct Placed {
  std::atomic<bool> go{false};
  cpu_set_t before{};
  cpu_set_t after{};
  std::thread thread;
};

// The spin holds the thread until place() has run, so before shows the mask it was given and not
// the one inherited at creation.
void run_placed(Placed& placed, const platform::ThreadPlaces& places, bool release) {
  while (!placed.go.load()) std::this_thread::yield();
  placed.before = affinity_of_caller();
  if (release) places.release_calling_thread();
  placed.after = affinity_of_caller();
}

TEST(ThreadPlaces, each_thread_gets_a_processor_of_its_own_beside_the_callers) {
  const std::vector<int> all = processors_of(affinity_of_caller());
  if (all.size() < 3) GTEST_SKIP() << "fewer than 3 processors here";
  platform::ThreadPlaces places;
  // One processor stays with the caller: with 4 in the mask, left() starts at 3 and is 1 after
  // both threads are placed.
  EXPECT_EQ(places.left(), static_cast<int>(all.size()) - 1);
  Placed placed[2];
  for (Placed& p : placed) {
    p.thread = std::thread([&p, &places] { run_placed(p, places, false); });
    EXPECT_TRUE(places.place(p.thread));
  }
  for (Placed& p : placed) {
    p.go = true;
    p.thread.join();
  }
  std::set<int> given;
  for (const Placed& p : placed) {
    const std::vector<int> mine = processors_of(p.before);
    ASSERT_EQ(mine.size(), 1u);
    given.insert(mine[0]);
  }
  // The set drops duplicates, so two entries mean two different processors.
  EXPECT_EQ(given.size(), 2u);
  EXPECT_EQ(places.left(), static_cast<int>(all.size()) - 3);
}

TEST(ThreadPlaces, a_released_thread_may_run_on_every_processor_again) {
  const cpu_set_t all = affinity_of_caller();
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor here";
  platform::ThreadPlaces places;
  Placed p;
  p.thread = std::thread([&p, &places] { run_placed(p, places, true); });
  EXPECT_TRUE(places.place(p.thread));
  p.go = true;
  p.thread.join();
  EXPECT_EQ(CPU_COUNT(&p.before), 1);
  EXPECT_TRUE(CPU_EQUAL(&p.after, &all));
}

TEST(ThreadPlaces, with_one_processor_none_is_handed_out) {
  const cpu_set_t all = affinity_of_caller();
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(processors_of(all).front(), &one);
  // Asked on a thread of its own, cut to one processor.
  std::thread([&] {
    // Pid 0 is the calling thread, so the cut ends with this thread and later tests keep the full
    // mask.
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    platform::ThreadPlaces places;
    EXPECT_EQ(places.left(), 0);
    std::thread other([] {});
    EXPECT_FALSE(places.place(other));
    other.join();
  }).join();
}

TEST(ThreadStack, threads_started_afterwards_get_the_smaller_stack) {
  // The default attributes belong to the whole process, so they are saved here and put back at the
  // end.
  pthread_attr_t saved;
  ASSERT_EQ(::pthread_getattr_default_np(&saved), 0);
  std::size_t before = 0;
  ASSERT_EQ(::pthread_attr_getstacksize(&saved, &before), 0);
  auto stack_of_new_thread = [] {
    std::size_t size = 0;
    std::thread([&size] {
      pthread_attr_t own;
      ASSERT_EQ(::pthread_getattr_np(::pthread_self(), &own), 0);
      ASSERT_EQ(::pthread_attr_getstacksize(&own, &size), 0);
      ::pthread_attr_destroy(&own);
    }).join();
    return size;
  };
  const std::size_t most = 1024 * 1024;
  if (before <= most) {
    ::pthread_attr_destroy(&saved);
    GTEST_SKIP() << "threads get " << before << " bytes of stack here already";
  }
  ASSERT_TRUE(platform::limit_thread_stacks(most));
  EXPECT_LE(stack_of_new_thread(), most);
  // A larger bound than the stack leaves it as it is.
  ASSERT_TRUE(platform::limit_thread_stacks(4 * most));
  EXPECT_LE(stack_of_new_thread(), most);
  ASSERT_EQ(::pthread_setattr_default_np(&saved), 0);
  ::pthread_attr_destroy(&saved);
}

}  // namespace
