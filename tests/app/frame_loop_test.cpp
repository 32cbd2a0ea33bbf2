#include <gtest/gtest.h>

#include "app/frame_body.h"
#include "app/frame_loop.h"
#include "core/screen_geometry.h"
#include "player_run_fixture.h"
#include "state/system_state.h"

namespace {

// A machine too slow for the game: time moves on by `lagUs` whenever the
// program looks at the clock, so every frame takes longer than it may.
class LaggyClock : public KitClockSource {
 public:
  explicit LaggyClock(int64_t lagUs) : lag_(lagUs) {}
  int64_t nowUs() override { return now_ += lag_; }
  void sleepUs(int64_t us) override { now_ += std::max<int64_t>(us, 0); }
  void spinPause() override { now_ += 10; }

 private:
  int64_t now_ = 1'000'000;
  int64_t lag_;
};

struct PacingCase {
  int frameRate;
  int expectedFrameUnit;
  double msPerFrame;  // at the steady state
};

class FramePacingTest : public PlayerRunTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(FramePacingTest, EveryFrameRunsAndIsDrawnAtTheGamesRate) {
  const PacingCase c = GetParam();
  writeGame(c.frameRate);
  constexpr int64_t frames = 300;
  const int64_t before = manualClock_.nowUs();
  ASSERT_EQ(run({}, frames), 0) << messages_;
  const double elapsedMs = (manualClock_.nowUs() - before) / 1000.0;
  EXPECT_EQ(frameUnit, c.expectedFrameUnit);
  EXPECT_EQ(framesRun(), frames);
  EXPECT_EQ(framesDrawn(), frames);
  // Start-up and shutdown wait about 0.3 s besides the frames.
  EXPECT_GE(elapsedMs, frames * c.msPerFrame);
  EXPECT_LE(elapsedMs, frames * (c.msPerFrame + 0.5) + 400.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, FramePacingTest,
                         ::testing::Values(PacingCase{60, 1, 16.65}, PacingCase{30, 2, 33.0},
                                           PacingCase{20, 3, 49.5}),
                         [](const auto& info) { return std::to_string(info.param.frameRate) + "fps"; });

TEST_F(PlayerRunTest, SixtyFramesAtFrameSkipOneDrawEverySecondFrameOncePrecise) {
  writeGame(60);
  writeIni("FrameSkip=1\r\n");
  ASSERT_EQ(run({}, 300), 0);
  EXPECT_GE(systemState.framesPerSecond, 54);
  // The first second runs in timer timing, which draws every frame; then
  // precise timing thins the drawing to every second frame.
  EXPECT_EQ(framesRun(), 300);
  EXPECT_GT(framesDrawn(), 150);
  EXPECT_LT(framesDrawn(), 200);
}

TEST_F(PlayerRunTest, ALateMachineSkipsDrawsButNeverTwoInARow) {
  writeGame(20);
  LaggyClock laggy(10'000);
  clock_ = &laggy;
  ASSERT_EQ(run({}, 100), 0);
  EXPECT_EQ(framesRun(), 100);
  EXPECT_LT(framesDrawn(), 100);
  EXPECT_GE(framesDrawn(), 49);
}

}  // namespace
