// Large blocks: freed ones are kept for the next allocation of their size,
// a bounded few, and every block handed out is whole and writable.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/large_memory.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;

class LargeMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { kitReleaseKeptLargeMemory(); }
  void TearDown() override { kitReleaseKeptLargeMemory(); }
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

// A block still mapped answers madvise; an unmapped one does not.
bool isMapped(void* block) { return ::madvise(block, 4096, MADV_NORMAL) == 0; }

TEST_F(LargeMemoryTest, OnlyAFewFreedBlocksAreKept) {
  std::vector<void*> blocks;
  for (int i = 0; i < 20; ++i) {
    blocks.push_back(kitAllocLargeMemory(4 * kMiB));
    ASSERT_NE(blocks.back(), nullptr);
    static_cast<char*>(blocks.back())[4 * kMiB - 1] = 1;
  }
  for (void* block : blocks) kitFreeLargeMemory(block, 4 * kMiB);
  // The last freed are kept, the older ones unmapped.
  const auto kept = static_cast<size_t>(std::count_if(blocks.begin(), blocks.end(), isMapped));
  EXPECT_EQ(kept, 8u);
  EXPECT_TRUE(isMapped(blocks.back()));
  EXPECT_FALSE(isMapped(blocks.front()));
  // Each kept block serves one allocation.
  const std::set<void*> freed(blocks.begin(), blocks.end());
  std::set<void*> again;
  for (size_t i = 0; i < kept; ++i) {
    void* block = kitAllocLargeMemory(4 * kMiB);
    ASSERT_TRUE(freed.count(block));
    again.insert(block);
    static_cast<char*>(block)[0] = 2;
  }
  EXPECT_EQ(again.size(), kept);
  for (void* block : again) kitFreeLargeMemory(block, 4 * kMiB);
  kitReleaseKeptLargeMemory();
  for (void* block : again) EXPECT_FALSE(isMapped(block));
}

}  // namespace
