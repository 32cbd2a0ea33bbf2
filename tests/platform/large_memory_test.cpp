// Large blocks: freed ones are kept for the next allocation of their size,
// a bounded few, and every block handed out is whole and writable.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/large_memory.h"
#include "platform/pixel_vector.h"
#include "platform/sanitizer.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;

class LargeMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kKitAddressSanitizer) GTEST_SKIP() << "under the sanitizer large blocks come from the heap";
    kitReleaseKeptLargeMemory();
  }
  void TearDown() override {
    kitReleaseKeptLargeMemory();
    kitSetKeptLargeMemoryHold(std::chrono::seconds(1));
  }
};

TEST_F(LargeMemoryTest, AFreedBlockServesTheNextOfItsSizeOnly) {
  void* first = kitAllocLargeMemory(6 * kMiB - 5);
  ASSERT_NE(first, nullptr);
  std::memset(first, 0xAB, 6 * kMiB - 5);
  kitFreeLargeMemory(first, 6 * kMiB - 5);

  // Another size rounds to other huge pages: a block of its own.
  void* other = kitAllocLargeMemory(10 * kMiB);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  // The same size after rounding gets the kept block, whole and writable.
  void* again = kitAllocLargeMemory(6 * kMiB);
  EXPECT_EQ(again, first);
  std::memset(again, 0x11, 6 * kMiB);
  kitFreeLargeMemory(again, 6 * kMiB);
  kitFreeLargeMemory(other, 10 * kMiB);

  // Small blocks come from the heap and are never kept.
  void* small = kitAllocLargeMemory(100);
  ASSERT_NE(small, nullptr);
  std::memset(small, 1, 100);
  kitFreeLargeMemory(small, 100);
  kitFreeLargeMemory(nullptr, 8 * kMiB);
}

// Which blocks were kept is told by what they hold, not by whether their
// address is still mapped: the system may map something else (another
// thread's stack, the sanitizer's own memory) where a dropped block lay.
TEST_F(LargeMemoryTest, OnlyAFewFreedBlocksAreKept) {
  // No kept block is handed back during the test, so each still holds
  // what was written into it.
  kitSetKeptLargeMemoryHold(std::chrono::minutes(1));
  constexpr size_t kBlocks = 20, kKept = 8;
  std::vector<void*> blocks;
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(kitAllocLargeMemory(4 * kMiB));
    ASSERT_NE(blocks.back(), nullptr);
    static_cast<char*>(blocks.back())[4 * kMiB - 1] = 1;
  }
  for (void* block : blocks) kitFreeLargeMemory(block, 4 * kMiB);
  // The last freed are kept and each serves one allocation, bytes and
  // all; the older ones were let go, so every allocation after the kept
  // ones gets fresh memory.
  const std::set<void*> newest(blocks.end() - kKept, blocks.end());
  std::vector<void*> again;
  for (size_t i = 0; i < kBlocks; ++i) {
    again.push_back(kitAllocLargeMemory(4 * kMiB));
    ASSERT_NE(again.back(), nullptr);
    const bool keptBlock = static_cast<char*>(again.back())[4 * kMiB - 1] == 1;
    EXPECT_EQ(keptBlock, i < kKept) << i;
    if (i < kKept) {
      EXPECT_TRUE(newest.count(again.back())) << i;
    }
  }
  for (void* block : again) static_cast<char*>(block)[4 * kMiB - 1] = 2;
  for (void* block : again) kitFreeLargeMemory(block, 4 * kMiB);
  // Released, no block is kept: the next allocations are all fresh.
  kitReleaseKeptLargeMemory();
  std::vector<void*> fresh;
  for (size_t i = 0; i < kKept; ++i) {
    fresh.push_back(kitAllocLargeMemory(4 * kMiB));
    ASSERT_NE(fresh.back(), nullptr);
    EXPECT_EQ(static_cast<char*>(fresh.back())[4 * kMiB - 1], 0) << i;
  }
  for (void* block : fresh) kitFreeLargeMemory(block, 4 * kMiB);
}

// A number field of the process's own memory map ("LazyFree:", the
// kilobytes the system may take back at will) for the mapping holding
// `address`; -1 when it is not found.
long mapFieldAt(const void* address, const std::string& field) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    uintptr_t start = 0;
    uintptr_t end = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
      continue;
    }
    if (inside && line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

TEST_F(LargeMemoryTest, AKeptBlockIsHandedBackOnlyAfterAMoment) {
  // Kept for long: a reload soon after finds its pages as they were.
  kitSetKeptLargeMemoryHold(std::chrono::hours(1));
  void* block = kitAllocLargeMemory(8 * kMiB);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x5A, 8 * kMiB);
  kitFreeLargeMemory(block, 8 * kMiB);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(mapFieldAt(block, "LazyFree:"), 0);

  // A short hold: the kept block's pages are soon the system's to take.
  kitSetKeptLargeMemoryHold(std::chrono::milliseconds(10));
  long lazy = 0;
  for (int wait = 0; wait < 200 && lazy < 8 * 1024; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lazy = mapFieldAt(block, "LazyFree:");
  }
  EXPECT_GE(lazy, 8 * 1024);
  // Still kept: the next block of its size is it, whole and writable.
  void* again = kitAllocLargeMemory(8 * kMiB);
  EXPECT_EQ(again, block);
  std::memset(again, 0x33, 8 * kMiB);
  EXPECT_EQ(static_cast<unsigned char*>(again)[8 * kMiB - 1], 0x33);
  kitFreeLargeMemory(again, 8 * kMiB);
}

// A screen of 1280 x 720 pixels comes in huge pages: in 4 KiB pages its
// first fill cost some 900 page faults, a frame or two on some virtual
// machines, for each new full-screen picture and the back buffer. A
// smaller store comes from the heap.
TEST_F(LargeMemoryTest, AScreenOfPixelsComesInHugePages) {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(mode, modes);
  if (modes.empty() || modes.find("[never]") != std::string::npos) GTEST_SKIP() << "no huge pages here";
  KitPixelVector screen(size_t{1280} * 720, 0xFF000000u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(screen.data()) % (2 * kMiB), 0u);
  EXPECT_EQ(mapFieldAt(screen.data(), "THPeligible:"), 1);
  EXPECT_EQ(screen.back(), 0xFF000000u);
  const KitPixelVector small(size_t{640} * 480, 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(small.data()) % 64, 0u);
  EXPECT_FALSE(kitLargeMemoryInHugePages(small.size() * sizeof(uint32_t)));
  // Freed, the screen is kept for the next store of its size.
  const uint32_t* first = screen.data();
  screen = KitPixelVector();
  const KitPixelVector again(size_t{1280} * 720, 7);
  EXPECT_EQ(again.data(), first);
  EXPECT_EQ(again.front(), 7u);
}

// A block that whole huge pages would not fit closely (2.5 MiB in 4 MiB)
// maps no more than it asks: a huge page, and the rest in small ones.
TEST_F(LargeMemoryTest, AnAwkwardSizeMapsOnlyWhatItAsks) {
  constexpr size_t kAwkward = 5 * kMiB / 2;
  void* block = kitAllocLargeMemory(kAwkward);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * kMiB), 0u);
  std::memset(block, 0x42, kAwkward);
  kitFreeLargeMemory(block, kAwkward);
  // Kept as what it maps: a block of 4 MiB is not it, one of its own size is.
  void* four = kitAllocLargeMemory(4 * kMiB);
  EXPECT_NE(four, block);
  void* again = kitAllocLargeMemory(kAwkward);
  EXPECT_EQ(again, block);
  EXPECT_EQ(static_cast<unsigned char*>(again)[kAwkward - 1], 0x42);
  kitFreeLargeMemory(again, kAwkward);
  kitFreeLargeMemory(four, 4 * kMiB);
}

}  // namespace
