// The draw record stores: records read back as appended across chunks,
// and a chunk costs memory only where records were written.

#include "platform/record_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/blend.h"
#include "page_faults.h"

namespace {


TEST(RecordStoreTest, RecordsReadBackAcrossChunksAndAfterClear) {
  auto store = std::make_unique<KitRecordStore<uint64_t, 100, 4>>();  // chunks of 16
  for (uint64_t i = 0; i < 100; ++i) store->append() = i * 7919u;
  EXPECT_TRUE(store->full());
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ((*store)[i], uint64_t{i} * 7919u) << i;
  store->clear();
  EXPECT_EQ(store->size(), 0u);
  for (uint64_t i = 0; i < 40; ++i) store->append() = ~i;
  for (uint32_t i = 0; i < 40; ++i) ASSERT_EQ((*store)[i], ~uint64_t{i}) << i;
}

// The first frames record a few operations into a chunk of a thousand
// (a third of a megabyte): the rest of the chunk is never touched, so its
// pages are never faulted in.
TEST(RecordStoreTest, FirstRecordsTouchOnlyTheirOwnPagesOfAChunk) {
  if (!kPageFaultsCountable) GTEST_SKIP() << "the sanitizer's shadow pages fault too";
  using Store = KitRecordStore<KitSpanOp, 65536, 10>;
  KitSpanOp op;
  op.param = 77;
  auto record = [&op](Store& store) {
    for (int i = 0; i < 4; ++i) store.append() = op;
  };
  const long faults = pageFaultsInChild([&] { record(*std::make_unique<Store>()); });
  ASSERT_GE(faults, 0);
  // The child's own start (its stack, the allocator's pages) faults a few
  // dozen pages too; a whole chunk would be all of its pages more.
  const long chunkPages = static_cast<long>(sizeof(KitSpanOp) * 1024 / 4096);
  EXPECT_LT(faults, chunkPages / 2) << "a chunk is " << chunkPages << " pages";
  auto store = std::make_unique<Store>();
  record(*store);
  EXPECT_EQ((*store)[3].param, 77u);
}

}  // namespace
