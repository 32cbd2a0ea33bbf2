#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockDrivesEveryReading) {
  KitManualClock clock(5'000'000);
  KitScopedClock scoped(clock);
  EXPECT_EQ(kitGetUs(), 5'000'000);
  EXPECT_EQ(kitGetMs(), 5'000);
  kitWaitMs(16);
  EXPECT_EQ(kitGetUs(), 5'016'000);
  kitWaitMs(0);
  kitWaitMs(-5);
  EXPECT_EQ(kitGetUs(), 5'016'000);
  clock.advanceUs(999);
  EXPECT_EQ(kitGetMs(), 5'016);
}

TEST(Clock, MillisecondClockWrapsLikeA32BitTickCount) {
  // Just below 2^32 ms: the difference of two readings across the wrap must
  // still be the elapsed time.
  KitManualClock clock((int64_t{1} << 32) * 1000 - 5'000);
  KitScopedClock scoped(clock);
  int32_t before = kitGetMs();
  clock.advanceMs(10);
  int32_t after = kitGetMs();
  EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(after) - static_cast<uint32_t>(before)), 10);
}

TEST(Clock, RealClockIsRestoredAndMonotonic) {
  {
    KitManualClock clock(0);
    KitScopedClock scoped(clock);
  }
  int64_t a = kitGetUs();
  kitWaitMs(2);
  int64_t b = kitGetUs();
  EXPECT_GE(b - a, 1000);
}
