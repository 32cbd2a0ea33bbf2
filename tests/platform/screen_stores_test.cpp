// Screen-sized stores made ready aside for the back buffer and the first
// capture: whatever the spare thread has done when one is taken, the
// taker gets a whole black store of its size or nothing, and the pixels
// drawn and captured are those made without them.

#include "platform/screen_stores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <cstdint>
#include <vector>

#include "graphics_fixture.h"
#include "platform/sanitizer.h"

namespace {

bool wholeBlack(const KitPixelVector& store, size_t count) {
  return store.size() == count && std::all_of(store.begin(), store.end(), [](uint32_t p) { return p == 0xFF000000u; });
}

TEST(ScreenStoresTest, EachStoreIsTakenWholeAndBlackOrNotAtAll) {
  constexpr int w = 320, h = 240;
  for (int round = 0; round < 20; ++round) {
    kitPrepareScreenStores(w, h);
    EXPECT_TRUE(kitTakeScreenStore(w, h + 1).empty()) << "another size";
    int whole = 0;
    for (int i = 0; i < 2; ++i) {
      const KitPixelVector store = kitTakeScreenStore(w, h);
      if (store.empty()) continue;
      EXPECT_TRUE(wholeBlack(store, size_t{w} * h));
      ++whole;
    }
    EXPECT_LE(whole, 2);
    EXPECT_TRUE(kitTakeScreenStore(w, h).empty()) << "two at most";
  }
  kitPrepareScreenStores(100, 100);  // too small to be worth a thread
  EXPECT_TRUE(kitTakeScreenStore(100, 100).empty());
  kitPrepareScreenStores(w, h);
  kitPrepareScreenStores(0, 0);  // given up
  EXPECT_TRUE(kitTakeScreenStore(w, h).empty());
}

// A store whose block cannot be had (here more than the address space
// holds) is given up on its spare thread: the program goes on, and a taker
// gets nothing at once rather than waiting for a fill that never ends.
TEST(ScreenStoresTest, AStoreThatCannotBeHadIsGivenUpAndNotWaitedFor) {
  if (kKitAddressSanitizer) GTEST_SKIP() << "the sanitizer ends the program at an allocation it cannot serve";
  constexpr int side = 1 << 24;
  kitPrepareScreenStores(side, side);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto taken = std::make_shared<std::promise<bool>>();
  std::future<bool> empty = taken->get_future();
  std::thread([taken] { taken->set_value(kitTakeScreenStore(side, side).empty()); }).detach();
  ASSERT_EQ(empty.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the taker waits";
  EXPECT_TRUE(empty.get());
  kitPrepareScreenStores(0, 0);
  // The spare threads still serve.
  constexpr int w = 320, h = 240;
  kitPrepareScreenStores(w, h);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const KitPixelVector store = kitTakeScreenStore(w, h);
  EXPECT_TRUE(store.empty() || wholeBlack(store, size_t{w} * h));
  kitPrepareScreenStores(0, 0);
}

class ScreenStoresDrawTest : public GraphicsTest {
 protected:
  void TearDown() override {
    kitPrepareScreenStores(0, 0);
    GraphicsTest::TearDown();
  }
};

// The back buffer of a new screen size and the capture of it, made from
// prepared stores, hold what they hold without them.
TEST_F(ScreenStoresDrawTest, BackBufferAndCaptureFromPreparedStores) {
  constexpr int w = 320, h = 240;
  for (const bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared" : "made on the spot");
    kitSetScreenMode(16, 12, 32, 60);
    kitBackBufferPixels();
    if (prepared) kitPrepareScreenStores(w, h);
    kitSetScreenMode(w, h, 32, 60);
    const KitPixels& back = kitBackBufferPixels();
    ASSERT_EQ(back.width, w);
    EXPECT_TRUE(wholeBlack(back.data, size_t{w} * h));
    kitSetDrawTarget(-2);
    kitDrawBox(10, 20, 200, 100, kitMakeColor(200, 30, 60), 1);
    const int32_t once = kitMakeSoftImageOfScreen(w, h);
    const int32_t made = kitMakeSoftImage(w, h);
    ASSERT_EQ(kitCopyScreenToSoftImage(0, 0, w, h, made), 0);
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 3)
        ASSERT_EQ(kitGetSoftImagePixel(once, x, y), kitGetSoftImagePixel(made, x, y)) << x << "," << y;
    kitDeleteAllSoftImages();
  }
}

}  // namespace
