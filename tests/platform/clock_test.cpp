/*
 * Checks the kit's clock readings under a manual clock that KitScopedClock installs for its scope.
 * Microsecond and millisecond readings, waits and calendar seconds all follow that clock. The
 * millisecond reading wraps at 2^31 while kitMsBetween still gives the elapsed time. The system
 * tick count keeps to real time, and the real clock comes back when the scope ends.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Clock, ManualClockDrivesEveryReading) {
  KitManualClock clock(5'000'000);
  KitScopedClock scoped(clock);
  EXPECT_EQ(kitGetUs(), 5'000'000);
  EXPECT_EQ(kitGetMs(), 5'000);
  // Under the manual clock a wait moves the clock on instead of sleeping, and zero and negative
  // waits move nothing.
  kitWaitMs(16);
  EXPECT_EQ(kitGetUs(), 5'016'000);
  kitWaitMs(0);
  kitWaitMs(-5);
  EXPECT_EQ(kitGetUs(), 5'016'000);
  // 5,016,999 us still reads 5,016 ms, because the millisecond reading rounds down.
  clock.advanceUs(999);
  EXPECT_EQ(kitGetMs(), 5'016);
}

TEST(Clock, TheCalendarClockFollowsTheInstalledSource) {
  const int64_t real = kitGetWallSeconds();
  EXPECT_GT(real, 1'600'000'000);
  {
    KitManualClock clock(0);
    KitScopedClock scoped(clock);
    const int64_t start = kitGetWallSeconds();
    EXPECT_EQ(kitGetWallSeconds(), start) << "a manual day stands still";
    clock.advanceMs(2'500);
    // After 2.5 s the calendar reads whole seconds, so it shows start + 2.
    EXPECT_EQ(kitGetWallSeconds(), start + 2);
  }
  EXPECT_GE(kitGetWallSeconds(), real);
}

TEST(Clock, MillisecondClockWrapsAt31Bits) {
  struct Case {
    const char* what;
    int64_t startUs;
    int32_t before, after;
  } const cases[] = {
      {"just below 2^31 ms", (int64_t{1} << 31) * 1000 - 5'000, 0x7FFFFFFB, 5},
      {"just below 2^32 ms", (int64_t{1} << 32) * 1000 - 5'000, 0x7FFFFFFB, 5},
      {"far from a wrap", 5'000'000, 5'000, 5'010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitManualClock clock(c.startUs);
    KitScopedClock scoped(clock);
    const int32_t before = kitGetMs();
    clock.advanceMs(10);
    const int32_t after = kitGetMs();
    // 2^31 ms less 5 reads 0x7FFFFFFB, and 10 ms later 2^31 + 5 reads 5. Near 2^32 only the low 31
    // bits count, so the readings are the same.
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(after, c.after);
    // The difference of two readings is the elapsed time, across the wrap too.
    EXPECT_EQ(kitMsBetween(after, before), 10);
    EXPECT_EQ(kitMsBetween(before, before), 0);
  }
}

TEST(Clock, SystemTickCountIsNotThePacingClock) {
  KitManualClock clock(1'000);
  KitScopedClock scoped(clock);
  const uint32_t first = kitGetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const uint32_t second = kitGetTickCount();
  // The pacing reading stays at 1 ms, held by the manual clock, while the tick count moved with
  // the real 5 ms sleep.
  EXPECT_EQ(kitGetMs(), 1);
  EXPECT_GE(second - first, 4u);
  EXPECT_LT(second - first, 5'000u);
}

TEST(Clock, RealClockIsRestoredAndMonotonic) {
  {
    KitManualClock clock(0);
    KitScopedClock scoped(clock);
  }
  // Back on the real clock, a 2 ms wait takes real time.
  int64_t a = kitGetUs();
  kitWaitMs(2);
  int64_t b = kitGetUs();
  EXPECT_GE(b - a, 1000);
}
