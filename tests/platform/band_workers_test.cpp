// The band workers: every one of them comes up and drains, and a pool may
// go at once after it was made, while its first worker still starts the
// others.

#include "platform/band_workers.h"

#include "fresh_process.h"
#include "platform/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<unsigned> workersSeen{0};

bool noteWorker(int worker) {
  workersSeen.fetch_or(1u << worker);
  return false;
}

bool findNothing(int) { return false; }

TEST(BandWorkers, EveryWorkerDrainsOnceWoken) {
  for (int count : {1, 2, 7}) {
    workersSeen = 0;
    std::atomic<int> active{1};
    KitBandWorkers pool(count, noteWorker, active);
    EXPECT_EQ(pool.workers(), count);
    const unsigned all = (1u << count) - 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (workersSeen.load() != all && std::chrono::steady_clock::now() < deadline) {
      pool.wake();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(workersSeen.load(), all) << count;
    active = 0;
  }
}

TEST(BandWorkers, APoolMayGoAsSoonAsItIsMade) {
  std::atomic<int> active{0};
  for (int round = 0; round < 50; ++round) {
    KitBandWorkers pool(round % 8, findNothing, active);
    if (round % 3 == 0) pool.wake();
  }
}

// A worker the system has no thread for (the first, which the drawing
// thread starts, or one the first starts) leaves the pool with those
// already running, says so in its count, and the pool still goes. Run in a
// fresh process: the refusals are counted for every pool, and the drawing
// pool an earlier test made may still be starting its workers.
TEST(BandWorkers, AWorkerWithoutAThreadLeavesTheOthers) {
  if (!inFreshProcess()) {
    const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "band_workers.txt");
    EXPECT_FALSE(end.hung) << end.output;
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.output;
    EXPECT_NE(end.output.find("[       OK ] BandWorkers.AWorkerWithoutAThreadLeavesTheOthers"), std::string::npos)
        << end.output;
    return;
  }
  struct Case {
    const char* what;
    int passing;  // starts that succeed before the refusals
    unsigned running;
  } cases[] = {
      {"the first worker", 0, 0u},
      {"the second worker", 1, 1u},
      {"the fourth worker", 3, 7u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    workersSeen = 0;
    std::atomic<int> active{1};
    kitRefuseThreadStarts("band worker", 1000, c.passing);
    {
      KitBandWorkers pool(5, noteWorker, active);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while ((pool.workers() != c.passing || workersSeen.load() != c.running) &&
             std::chrono::steady_clock::now() < deadline) {
        pool.wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(pool.workers(), c.passing);
      EXPECT_EQ(workersSeen.load(), c.running);
      EXPECT_EQ(kitRefusedThreadStarts(), 1);
      active = 0;
    }
    kitRefuseThreadStarts(nullptr, 0);
  }
}

}  // namespace
