// Work handed to the spare threads runs once for every copy asked for,
// whether the threads are awake, asleep, or not started yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "allocation_failures.h"
#include "platform/spare_threads.h"

namespace {

// Waits up to ten seconds for `count` to reach `wanted`.
bool reaches(const std::atomic<int>& count, int wanted) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count.load() < wanted && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return count.load() == wanted;
}

// True once every task queued before the call has ended: one task for
// each spare thread is queued behind them, and they all meet, so no thread
// is still on an earlier one.
bool everyEarlierTaskEnded() {
  auto arrived = std::make_shared<std::atomic<int>>(0);
  constexpr int kAll = static_cast<int>(kitMostSpareThreads);
  kitRunOnSpareThreads(
      [arrived] {
        arrived->fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (arrived->load() < kAll && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
      },
      kitMostSpareThreads);
  return reaches(*arrived, kAll);
}

TEST(SpareThreadsTest, EveryCopyRunsOnceAwakeOrAfterASleep) {
  auto runs = std::make_shared<std::atomic<int>>(0);
  const auto task = [runs] { runs->fetch_add(1); };
  kitRunOnSpareThreads(task, 3);
  ASSERT_TRUE(reaches(*runs, 3));
  // More copies than threads wait for one.
  kitRunOnSpareThreads(task, kitMostSpareThreads + 3);
  ASSERT_TRUE(reaches(*runs, 6 + static_cast<int>(kitMostSpareThreads)));
  // Long enough for every thread to have gone to sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  kitRunOnSpareThreads(task, 2);
  ASSERT_TRUE(reaches(*runs, 8 + static_cast<int>(kitMostSpareThreads)));
  kitRunOnSpareThreads(task, 0);
  kitRunOnSpareThreads(nullptr, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(runs->load(), 8 + static_cast<int>(kitMostSpareThreads));
}

// A task handed over while another still runs gets a thread of its own:
// a long read must not hold up the short work asked for after it. (Seen
// only while the pool is still growing: run this test alone.)
TEST(SpareThreadsTest, TasksHandedOverOneAfterAnotherRunSideBySide) {
  auto started = std::make_shared<std::atomic<int>>(0);
  auto sawTheOther = std::make_shared<std::atomic<int>>(0);
  const auto task = [started, sawTheOther] {
    started->fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started->load() < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (started->load() >= 2) sawTheOther->fetch_add(1);
  };
  kitRunOnSpareThreads(task, 1);
  kitRunOnSpareThreads(task, 1);
  ASSERT_TRUE(reaches(*started, 2));
  EXPECT_TRUE(reaches(*sawTheOther, 2));
}

TEST(SpareThreadsTest, CallersOnSeveralThreadsAllGetTheirTasksRun) {
  auto runs = std::make_shared<std::atomic<int>>(0);
  std::thread callers[4];
  for (std::thread& caller : callers)
    caller = std::thread([runs] {
      for (int i = 0; i < 50; ++i) kitRunOnSpareThreads([runs] { runs->fetch_add(1); }, 2);
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_TRUE(reaches(*runs, 4 * 50 * 2));
}

TEST(SpareThreadsTest, SharedOutPartsEachRunOnceAndAreDoneOnReturn) {
  for (const unsigned helpers : {0u, 1u, 3u, 9u})
    for (const size_t parts : {size_t{0}, size_t{1}, size_t{2}, size_t{100}}) {
      // Plain counts, not atomics: the return must show every write.
      std::vector<int> runs(parts, 0);
      kitShareOut(parts, helpers, [&runs](size_t part) { ++runs[part]; });
      EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), static_cast<std::ptrdiff_t>(parts))
          << parts << " parts, " << helpers << " helpers";
    }
}

}  // namespace

// A task that runs out of memory fails alone: the thread goes on to the
// next task, and the program is not ended by an abort.
TEST(SpareThreadsTest, ATaskThatThrowsFailsAlone) {
  auto runs = std::make_shared<std::atomic<int>>(0);
  kitRunOnSpareThreads([] { throw std::bad_alloc(); }, kitMostSpareThreads);
  kitRunOnSpareThreads([runs] { runs->fetch_add(1); }, kitMostSpareThreads);
  EXPECT_TRUE(reaches(*runs, static_cast<int>(kitMostSpareThreads)));
}

// A shared-out part that throws, on a spare thread or the caller's, ends
// the sharing: the caller gets the exception once the parts begun are
// over, and no part is run after it has returned.
TEST(SpareThreadsTest, ASharedOutPartThatThrowsReachesTheCaller) {
  constexpr size_t kParts = 4096;
  for (const size_t failing : {size_t{0}, size_t{1}, size_t{7}}) {
    SCOPED_TRACE(failing);
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto late = std::make_shared<std::atomic<bool>>(false);
    auto returned = std::make_shared<std::atomic<bool>>(false);
    auto failed = std::make_shared<std::atomic<bool>>(false);
    bool thrown = false;
    try {
      kitShareOut(kParts, kitMostSpareThreads, [&, runs, late, returned, failed](size_t part) {
        if (returned->load()) late->store(true);
        if (part == failing) {
          failed->store(true);
          throw std::bad_alloc();
        }
        // A part claimed after the failing one waits for its failure: on a
        // busy machine the thread that claimed it may not run for a while,
        // and the others would meanwhile run every part there is.
        for (int wait = 0; part > failing && !failed->load() && wait < 5000; ++wait)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        runs->fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      });
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    returned->store(true);
    EXPECT_TRUE(thrown);
    EXPECT_LT(runs->load(), static_cast<int>(kParts) - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(late->load());
  }
}

// Memory that runs out while the copies are made queues none of them: a
// call that throws leaves nothing to run after its caller has gone on.
TEST(SpareThreadsTest, ACallThatRunsOutOfMemoryQueuesNothing) {
  for (long failing = 1; failing <= 10; ++failing) {
    SCOPED_TRACE(failing);
    auto runs = std::make_shared<std::atomic<int>>(0);
    const std::function<void()> task = [runs] { runs->fetch_add(1); };
    bool thrown = false;
    {
      ArmedAllocationFailure fail(failing);
      try {
        kitRunOnSpareThreads(task, 3);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
    }
    ASSERT_TRUE(everyEarlierTaskEnded());
    EXPECT_EQ(runs->load(), thrown ? 0 : 3);
  }
}

// Helpers that could not all be queued leave the caller to do the parts:
// every part is done once, and done before the call ends, however many
// helpers were queued before memory ran out.
TEST(SpareThreadsTest, ASharedOutCallThatRunsOutOfMemoryLeavesNoPartBehind) {
  constexpr size_t kParts = 8;
  for (long failing = 1; failing <= 12; ++failing) {
    SCOPED_TRACE(failing);
    std::vector<std::atomic<int>> runs(kParts);
    std::atomic<bool> ended{false};
    std::atomic<int> late{0};
    // Slow parts: a helper that began before the end would still be on
    // its later parts after it.
    const std::function<void(size_t)> work = [&](size_t part) {
      if (ended.load()) late.fetch_add(1);
      runs[part].fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    bool thrown = false;
    {
      ArmedAllocationFailure fail(failing);
      try {
        kitShareOut(kParts, 3, work);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
    }
    ended.store(true);
    // `work` outlives the helpers here, so a late part is seen, not run on
    // freed memory.
    ASSERT_TRUE(everyEarlierTaskEnded());
    EXPECT_EQ(late.load(), 0);
    for (size_t part = 0; part < kParts; ++part) EXPECT_EQ(runs[part].load(), thrown ? 0 : 1) << "part " << part;
  }
}
