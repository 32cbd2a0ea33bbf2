// The frames-per-second figure and the play time, on a manual clock.

#include "app/frame_counters.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

// Clears the state globals and the counters before and after each test, so no count or play time
// carries over between tests; the manual clock starts at 7,000,000 µs.
class FrameCountersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    systemState = SystemState();
    screenState = ScreenState();
    resetFrameCounters();
  }
  void TearDown() override {
    resetFrameCounters();
    systemState = SystemState();
    screenState = ScreenState();
  }
  KitManualClock clock_{7'000'000};
  // Members start in declaration order, so clock_ already exists when scoped_ installs it.
  KitScopedClock scoped_{clock_};
};

TEST_F(FrameCountersTest, SixtyFramesASecondSettleAtSixty) {
  std::vector<int32_t> seen;
  // The last of the 180 calls comes at 179 × 16.667 ms ≈ 2,983 ms, so the play time is 2 whole
  // seconds.
  for (int frame = 0; frame < 180; ++frame) {
    seen.push_back(updateFrameCounters(true));
    clock_.advanceUs(16'667);
  }
  // The first second shows 0, then one window's count.
  EXPECT_EQ(seen[10], 0);
  // Frame 40 falls about 667 ms in.
  EXPECT_GE(seen[40], 29);
  EXPECT_LE(seen[40], 31);
  for (int frame = 70; frame < 180; ++frame) {
    EXPECT_GE(seen[static_cast<size_t>(frame)], 59) << frame;
    EXPECT_LE(seen[static_cast<size_t>(frame)], 61) << frame;
  }
  EXPECT_EQ(systemState.framesPerSecond, seen.back());
  EXPECT_EQ(systemState.playTimeSeconds, 2);
}

TEST_F(FrameCountersTest, ALongFrameAddsWholeSecondsAndCarriesTheRest) {
  updateFrameCounters(true);
  const int32_t start = screenState.playSecondStart;
  // A 2,500 ms frame adds 2 seconds, keeps 500 ms and moves the second's start by exactly 2,000
  // ms; 499 ms more make 999 ms, and one more makes 3 s and 0 ms.
  clock_.advanceMs(2500);
  updateFrameCounters(true);
  EXPECT_EQ(systemState.playTimeSeconds, 2);
  EXPECT_EQ(systemState.playTimeMilliseconds, 500);
  EXPECT_EQ(kitMsBetween(screenState.playSecondStart, start), 2000);
  clock_.advanceMs(499);
  updateFrameCounters(true);
  EXPECT_EQ(systemState.playTimeSeconds, 2);
  clock_.advanceMs(1);
  updateFrameCounters(true);
  EXPECT_EQ(systemState.playTimeSeconds, 3);
  EXPECT_EQ(systemState.playTimeMilliseconds, 0);
}

TEST_F(FrameCountersTest, ReadingWithoutCountingLeavesTheFrameCount) {
  for (int i = 0; i < 30; ++i) {
    updateFrameCounters(true);
    clock_.advanceUs(16'667);
  }
  for (int i = 0; i < 100; ++i) {
    updateFrameCounters(false);
    clock_.advanceUs(16'667);
  }
  // The windows close only on counted frames.
  EXPECT_EQ(updateFrameCounters(false), 0);
  // The 31 is the 30 counted frames plus this one; the 100 uncounted calls add nothing.
  EXPECT_EQ(updateFrameCounters(true), 31);
}

}  // namespace
