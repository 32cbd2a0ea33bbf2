/*
 * Tests a fixed-capacity arena that hands out aligned blocks, the allocator that lets standard
 * vectors draw from it, and the size rule of an uninitialised allocator. The arena must refuse
 * requests that do not fit without using up space. Vectors must move off the arena once they
 * outgrow it, and their copies must carry no arena. The shared arena must outlive every handle to
 * it while a container still holds its memory.
 */
#include "data/load_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "data/uninitialised_allocator.h"

namespace {

using ArenaInts = std::vector<int32_t, ArenaAllocator<int32_t>>;

TEST(LoadArena, HandsOutAlignedBlocksUntilItIsFull) {
  LoadArena arena(100);
  auto* a = static_cast<uint8_t*>(arena.take(3, 1));
  // b may follow padding after the 3-byte block to reach an 8-byte boundary, so the test only
  // requires it to start at or after a + 3.
  auto* b = static_cast<uint8_t*>(arena.take(8, 8));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
  EXPECT_GE(b, a + 3);
  EXPECT_TRUE(arena.owns(a));
  EXPECT_TRUE(arena.owns(b + 7));
  EXPECT_EQ(arena.take(200, 1), nullptr);
  // SIZE_MAX must be refused rather than wrap the arena's offset around to a small value.
  EXPECT_EQ(arena.take(SIZE_MAX, 1), nullptr);
  // A refused request leaves the rest for smaller ones.
  EXPECT_NE(arena.take(16, 4), nullptr);
  int onTheStack = 0;
  EXPECT_FALSE(arena.owns(&onTheStack));
}

TEST(LoadArena, ContainersGoToTheHeapWhenItIsFullAndCopiesNeverShareIt) {
  auto arena = std::make_shared<LoadArena>(256);
  ArenaInts numbers{ArenaAllocator<int32_t>(arena)};
  numbers.resize(16, 7);
  EXPECT_TRUE(arena->owns(numbers.data()));
  // 1000 ints take 4000 bytes, far beyond the 256-byte arena, so the data is expected to move
  // elsewhere with the first 16 sevens kept.
  numbers.resize(1000, 9);
  EXPECT_FALSE(arena->owns(numbers.data()));
  EXPECT_EQ(numbers[15], 7);
  EXPECT_EQ(numbers[999], 9);

  ArenaInts small{ArenaAllocator<int32_t>(arena)};
  small.assign(4, 3);
  ASSERT_TRUE(arena->owns(small.data()));
  // The copy's allocator is expected to hold a null arena, so its storage comes from elsewhere and
  // writing to it leaves small unchanged.
  ArenaInts copy = small;
  EXPECT_EQ(copy.get_allocator().arena, nullptr);
  EXPECT_FALSE(arena->owns(copy.data()));
  copy[0] = 5;
  EXPECT_EQ(small[0], 3);
}

TEST(LoadArena, StaysAliveWhileAContainerHoldsItsMemory) {
  auto arena = std::make_shared<LoadArena>(1024);
  std::weak_ptr<LoadArena> watch = arena;
  auto numbers = std::make_unique<ArenaInts>(ArenaAllocator<int32_t>(arena));
  numbers->assign(10, 42);
  // Only the container's allocator still refers to the arena now, and that reference must keep it
  // alive.
  arena.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ((*numbers)[9], 42);
  ArenaInts moved = std::move(*numbers);
  numbers.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(moved[0], 42);
  // Replacing moved with an empty vector lets go of the last block, and the arena must then be
  // freed.
  moved = ArenaInts();
  EXPECT_TRUE(watch.expired());
}

TEST(UninitialisedAllocator, MidSizedFilesReserveAHugePageBlock) {
  using Large = UninitialisedAllocator<uint8_t, true>;
  struct Case {
    size_t bytes;
    size_t reserved;
  };
  const Case cases[] = {
      {0, 0},
      {1000, 1000},
      {Large::kHugePageFrom - 1, Large::kHugePageFrom - 1},
      {Large::kHugePageFrom, Large::kHugeBlockBytes},
      {Large::kHugeBlockBytes - 1, Large::kHugeBlockBytes},
      {Large::kHugeBlockBytes, Large::kHugeBlockBytes},
      {Large::kHugeBlockBytes + 1, Large::kHugeBlockBytes + 1},
  };
  // Below kHugePageFrom, and above kHugeBlockBytes, exactly the asked bytes are reserved. Anything
  // from kHugePageFrom up to a block is rounded up to one whole block, so kHugePageFrom bytes
  // reserve kHugeBlockBytes.
  for (const Case& c : cases) EXPECT_EQ(Large::reservedBytes(c.bytes), c.reserved) << c.bytes;
  // A block reserved that way is written through and given back whole.
  std::vector<uint8_t, Large> file(Large::kHugePageFrom + 5, 1);
  file.back() = 2;
  EXPECT_EQ(file.front() + file.back(), 3);
}

}  // namespace
