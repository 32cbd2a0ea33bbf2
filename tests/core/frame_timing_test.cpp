/*
 * Checks frame pacing against a manual clock that KitScopedClock installs for each test, so every
 * wait shows up as exact clock movement. startFrameTiming sets a FrameTiming's intervals from a
 * frame unit and prepares a FramePacingRun. paceFrame then waits, skips a draw or sets drawFlag,
 * and updates frameDebt through its reference. Tests named for timer timing pass 30 as the third
 * argument, and the precise ones pass 60.
 */
#include "core/frame_timing.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

class FramePacing : public ::testing::Test {
 protected:
  KitManualClock clock{1'000'000};
  // Declared after clock, so it is built after the clock and, since members are destroyed in
  // reverse order, released before it.
  KitScopedClock scoped{clock};
  FrameTiming timing;
  FramePacingRun run;
  int32_t frameDebt = 0;
};

TEST_F(FramePacing, IntervalsFollowTheFrameUnit) {
  struct Case {
    int frameUnit, interval, triple;
  } cases[] = {{1, 17, 50}, {2, 33, 100}, {3, 50, 149}};
  for (const Case& c : cases) {
    startFrameTiming(timing, run, c.frameUnit);
    EXPECT_EQ(timing.interval, c.interval);
    EXPECT_EQ(timing.normalInterval, c.interval);
    EXPECT_EQ(timing.tripleInterval, c.triple);
  }
}

TEST_F(FramePacing, TimerTimingPacesByThreeFrames) {
  startFrameTiming(timing, run, 1);
  timing.drawFlag = 1;
  // With both earlier durations at 16 ms and 16 ms passed in this frame, the three add up to 48
  // against a tripleInterval of 50.
  timing.lastDurations[0] = timing.lastDurations[1] = 16;
  clock.advanceMs(16);
  int64_t before = kitGetUs();
  paceFrame(timing, run, 30, 1.0f, frameDebt, nullptr);
  EXPECT_EQ(kitGetUs() - before, 2000);  // three frames of 16 ms: 2 ms more
  // The 2 ms wait is counted into the newest duration (16 + 2 = 18) and leaves frameDebt at -2.
  EXPECT_EQ(timing.lastDurations[0], 18);
  EXPECT_EQ(frameDebt, -2);
  EXPECT_EQ(timing.drawFlag, 1);
}

TEST_F(FramePacing, TimerTimingSkipsOneLateDrawNeverTwo) {
  startFrameTiming(timing, run, 1);
  timing.drawFlag = 1;
  clock.advanceMs(40);  // late
  // The first late frame gives up its draw and counts one skip; the second late one draws anyway
  // and puts both skips and late back to 0.
  paceFrame(timing, run, 30, 1.0f, frameDebt, nullptr);
  EXPECT_EQ(timing.drawFlag, 0);
  EXPECT_EQ(run.skips, 1);
  clock.advanceMs(40);  // late again
  paceFrame(timing, run, 30, 1.0f, frameDebt, nullptr);
  EXPECT_EQ(timing.drawFlag, 1);
  EXPECT_EQ(run.skips, 0);
  EXPECT_EQ(run.late, 0);
}

TEST_F(FramePacing, PreciseTimingWaitsForTheFrameLengthAndClearsTheDebt) {
  startFrameTiming(timing, run, 1);
  timing.frameStamp = kitGetUs();
  timing.drawAccumulator = 1.0f;
  frameDebt = -3;
  clock.advanceMs(5);
  paceFrame(timing, run, 60, 1.0f, frameDebt, nullptr);
  // Although only 5 ms of work passed, the stamp moves on from 1'000'000 by just over
  // preciseFrameUs and by less than 100 us more, and the negative debt is cleared.
  EXPECT_GT(timing.frameStamp - 1'000'000, preciseFrameUs);
  EXPECT_LT(timing.frameStamp - 1'000'000, preciseFrameUs + 100);
  EXPECT_EQ(frameDebt, 0);
  EXPECT_EQ(timing.drawFlag, 1);
}

bool windowClosed() { return false; }

TEST_F(FramePacing, ClosingTheWindowEndsThePreciseSpin) {
  startFrameTiming(timing, run, 1);
  timing.frameStamp = kitGetUs() + 1'000'000'000;  // a spin that would never end
  const int64_t before = kitGetUs();
  paceFrame(timing, run, 60, 1.0f, frameDebt, windowClosed);
  // Only the coarse 16 ms wait before the spin passes; the spin itself ends
  // at its first look at the window.
  EXPECT_EQ(kitGetUs() - before, 16'000);
}

// A clock whose sleeps overshoot, as a busy machine's do, and which counts
// the steps of a busy wait.
class OversleepingClock : public KitClockSource {
 public:
  int64_t now = 1'000'000;
  int spins = 0;
  int sleeps = 0;
  int64_t nowUs() override { return now; }
  void sleepUs(int64_t us) override {
    ++sleeps;
    // Only positive requests move the clock, each by 80 us more than asked, but every call is
    // counted.
    if (us > 0) now += us + 80;
  }
  void spinPause() override {
    ++spins;
    // Each pause moves the clock, so a busy wait on this clock comes to an end.
    now += 10;
  }
};

TEST(PrecisePacing, SleepsWithoutSpinningAndKeepsTheFrameRate) {
  OversleepingClock clock;
  KitScopedClock scoped(clock);
  FrameTiming timing;
  FramePacingRun run;
  int32_t frameDebt = 0;
  startFrameTiming(timing, run, 1);
  // A first pace sets frameStamp before start is read from it.
  paceFrame(timing, run, 60, 1.0f, frameDebt, nullptr);
  const int64_t start = timing.frameStamp;
  constexpr int frames = 600;
  for (int frame = 0; frame < frames; ++frame) {
    clock.now += 3000;  // the frame's own work
    paceFrame(timing, run, 60, 1.0f, frameDebt, nullptr);
  }
  EXPECT_EQ(clock.spins, 0);
  EXPECT_LE(clock.sleeps, frames * 10);
  // Each of the 600 frames must advance the stamp by exactly preciseFrameUs + 1, despite every
  // sleep overshooting by 80 us.
  EXPECT_EQ(timing.frameStamp - start, frames * (preciseFrameUs + 1));
}

TEST_F(FramePacing, DrawRateThinsOutDrawnFramesInPreciseTiming) {
  struct Case {
    float factor;
    int drawnOf20;
  } cases[] = {{1.0f, 20}, {0.5f, 10}, {0.25f, 5}};
  for (const Case& c : cases) {
    startFrameTiming(timing, run, 1);
    int drawn = 0;
    for (int frame = 0; frame < 20; ++frame) {
      paceFrame(timing, run, 60, c.factor, frameDebt, nullptr);
      if (timing.drawFlag) {
        ++drawn;
        timing.drawAccumulator = 0.0f;  // what the frame body does when it draws
      }
    }
    EXPECT_EQ(drawn, c.drawnOf20) << c.factor;
  }
}

TEST_F(FramePacing, ReplaySpeeds) {
  startFrameTiming(timing, run, 1);
  // All three flags true give an interval of 1, the last one false gives 5, and the first one
  // false gives 17, the unit-1 normal interval.
  chooseReplayInterval(timing, true, true, true);
  EXPECT_EQ(timing.interval, 1);
  chooseReplayInterval(timing, true, true, false);
  EXPECT_EQ(timing.interval, 5);
  chooseReplayInterval(timing, false, true, true);
  EXPECT_EQ(timing.interval, 17);
}

}  // namespace
