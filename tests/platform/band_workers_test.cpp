// The band workers: every one of them comes up and drains, and a pool may
// go at once after it was made, while its first worker still starts the
// others.

#include "platform/band_workers.h"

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

}  // namespace
