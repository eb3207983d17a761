/*
 * Checks how the number of usable processors is found: from the text of a control group's CPU
 * quota, from the group's path in the cgroup text, and from the affinity mask. The first two are
 * fed plain strings; the last changes the real mask of the calling thread and puts it back.
 */
#include "platform/process/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <string_view>

namespace {

namespace processors = platform::processors;

TEST(Processors, a_groups_cpu_max_gives_whole_processors_rounded_up) {
  const struct {
    std::string_view cpu_max;
    long processors;
  } cases[] = {
      {"max 100000\n", 0},     // no quota
      {"200000 100000\n", 2},  //
      {"150000 100000\n", 2},  // one and a half processors
      {"50000 100000\n", 1},   //
      {"1 100000", 1},         //
      {"400000 100000", 4},    // without its LF
      {"", 0},                 // unreadable
      {"0 100000\n", 0},       //
      {"-5 100000\n", 0},      //
      {"100000\n", 0},         // no period
      {"100000 0\n", 0},       //
      {"100000  100000\n", 0},
      {"abc 100000\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cpu_max));
    // Quota divided by period, rounded up: 150000 / 100000 gives 2. A result of 0 means no limit
    // could be read.
    EXPECT_EQ(processors::quota(c.cpu_max), c.processors);
  }
}

TEST(Processors, the_group_is_the_path_of_the_version_2_line) {
  const struct {
    std::string_view cgroup;
    std::string_view path;
  } cases[] = {
      {"0::/user.slice/user-1000.slice/session-2.scope\n",
       "/user.slice/user-1000.slice/session-2.scope"},
      {"0::/\n", "/"},
      {"0::/a", "/a"},  // without its LF
      // Version 1 hierarchies before it, or none of version 2.
      {"12:cpu,cpuacct:/x\n1:name=systemd:/y\n0::/z\n", "/z"},
      {"12:cpu,cpuacct:/x\n1:name=systemd:/y\n", ""},
      {"10::/not-version-2\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cgroup));
    // The line must start with "0::"; "10::" only contains it and gives an empty path.
    EXPECT_EQ(processors::group_path(c.cgroup), c.path);
  }
}

TEST(Processors, usable_ones_are_those_of_the_affinity) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_GE(processors::usable(), 1);
  EXPECT_LE(processors::usable(), CPU_COUNT(&all));
  // One processor allowed: one usable.
  cpu_set_t one;
  CPU_ZERO(&one);
  // Picks the lowest allowed processor, since processor 0 may not be in the mask.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const int usable = processors::usable();
  // Restored before the result is checked, so a failed check cannot leave later tests on one
  // processor.
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usable, 1);
}

}  // namespace
