// The cores counted for a library that starts a thread per core are those
// the process may run on, not all the machine has: a run pinned to two
// cores of eight starts two such threads.

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

#include "platform/system.h"

TEST(SystemCores, TheCoresCountedAreThoseTheProcessMayRunOn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cores;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) cores.push_back(cpu);
  ASSERT_FALSE(cores.empty());
  EXPECT_EQ(kitCoresThisProcessMayUse(), cores.size());
  // A thread of its own narrows only its own mask, which the count reads.
  for (const size_t narrowed : {size_t{1}, size_t{2}}) {
    if (narrowed > cores.size()) continue;
    SCOPED_TRACE(narrowed);
    unsigned counted = 0;
    std::thread pinned([&] {
      cpu_set_t few;
      CPU_ZERO(&few);
      for (size_t i = 0; i < narrowed; ++i) CPU_SET(cores[i], &few);
      if (::sched_setaffinity(0, sizeof few, &few) == 0) counted = kitCoresThisProcessMayUse();
    });
    pinned.join();
    EXPECT_EQ(counted, narrowed);
  }
}
